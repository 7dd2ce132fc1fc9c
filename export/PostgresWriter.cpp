#include "export/PostgresWriter.h"

#include <libpq-fe.h>

#include <algorithm>

#include "export/ExportNames.h"
#include "export/ServerAddress.h"
#include "export/SqlText.h"

namespace pw {
namespace {

// Bytes sent to the server per COPY message at most.
constexpr size_t kCopyChunkBytes = 1 << 20;

std::string trimmedMessage(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string stringLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out + "'";
}

// A field of COPY's text format: backslash, TAB, LF and CR escaped.
void appendCopyText(std::string& out, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' && c != '\t' && c != '\n' && c != '\r') continue;
        out.append(text.data() + start, i - start);
        out.push_back('\\');
        out.push_back(c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r');
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

// bytea in COPY's text format: \\x and two hex digits a byte.
void appendCopyBytes(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\\\x";
    const size_t at = out.size();
    out.resize(at + bytes.size() * 2);
    char* p = out.data() + at;
    for (unsigned char b : bytes) {
        *p++ = kHex[b >> 4];
        *p++ = kHex[b & 15];
    }
}

bool isIntegerType(TypeCode code) {
    return code == TypeCode::TinyInt || code == TypeCode::SmallInt || code == TypeCode::Int || code == TypeCode::BigInt;
}

}  // namespace

PostgresWriter::PostgresWriter(ExportOptions options) : options_(std::move(options)) {}

PostgresWriter::~PostgresWriter() {
    if (connection_) PQfinish(connection_);
}

std::string PostgresWriter::quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    return out + "\"";
}

std::string PostgresWriter::qualifiedName() const { return quoteName(schemaName_) + "." + quoteName(table_.name); }

std::string PostgresWriter::currentPath() const {
    return redactedAddress(options_.outputPath) + " " + schemaName_ + "." + table_.name;
}

std::string PostgresWriter::testConnection(const std::string& address) {
    PGconn* connection = PQconnectdb(address.c_str());
    std::string result;
    if (PQstatus(connection) != CONNECTION_OK) result = trimmedMessage(PQerrorMessage(connection));
    PQfinish(connection);
    return result;
}

bool PostgresWriter::connect() {
    if (connection_) return true;
    connection_ = PQconnectdb(options_.outputPath.c_str());
    if (PQstatus(connection_) != CONNECTION_OK) {
        error_ = "cannot connect to PostgreSQL at " + redactedAddress(options_.outputPath) + ": " +
                 trimmedMessage(PQerrorMessage(connection_));
        PQfinish(connection_);
        connection_ = nullptr;
        return false;
    }
    // The value texts are the server's own output forms under these.
    return execute(
        "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET TimeZone = 'UTC'; "
        "SET extra_float_digits = 1; SET xmloption = content; "
        "SET client_min_messages = warning");
}

bool PostgresWriter::execute(const std::string& sql) {
    PGresult* result = PQexec(connection_, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) error_ = trimmedMessage(PQerrorMessage(connection_));
    PQclear(result);
    return ok;
}

void PostgresWriter::abandonTable(const std::string& why) {
    if (copying_) {
        PQputCopyEnd(connection_, "abandoned");
        while (PGresult* result = PQgetResult(connection_)) PQclear(result);
        copying_ = false;
    }
    if (inTransaction_ && PQstatus(connection_) == CONNECTION_OK) {
        PGresult* result = PQexec(connection_, "ROLLBACK");
        PQclear(result);
    }
    inTransaction_ = false;
    error_ = "PostgreSQL: table " + schemaName_ + "." + table_.name + " not loaded (rolled back): " + why;
}

TableStart PostgresWriter::beginTable(const TableSchema& table) {
    if (!connect()) return TableStart::Failed;
    table_ = table;
    schemaName_ = options_.serverSchemaPrefix + table.schemaName;
    columns_ = serverColumnsOf(table, ServerKind::Postgres);
    hasNulCompanion_.assign(table.columns.size(), false);
    check_.reset(columns_);
    note_ = leftOutColumnsNote(table);
    nulValues_ = 0;
    buffer_.clear();
    if (!execute("BEGIN")) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    inTransaction_ = true;
    const std::string name = qualifiedName();
    if (!execute("CREATE SCHEMA IF NOT EXISTS " + quoteName(schemaName_))) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    PGresult* exists = PQexec(connection_, ("SELECT to_regclass(" + stringLiteral(name) + ") IS NOT NULL").c_str());
    const bool found = PQresultStatus(exists) == PGRES_TUPLES_OK && PQntuples(exists) == 1 &&
                       std::string(PQgetvalue(exists, 0, 0)) == "t";
    const bool asked = PQresultStatus(exists) == PGRES_TUPLES_OK;
    if (!asked) error_ = trimmedMessage(PQerrorMessage(connection_));
    PQclear(exists);
    if (!asked) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    if (found && !options_.overwrite) {
        abandonTable("the table exists in the database (--force replaces the tables being written)");
        existingOutput_ = "table " + schemaName_ + "." + table_.name + " of " + redactedAddress(options_.outputPath);
        return TableStart::Failed;
    }
    if (found && !execute("DROP TABLE " + name + " CASCADE")) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    std::string create = "CREATE TABLE " + name + " (";
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ServerColumn& column = columns_[i];
        create += (i ? ", " : "") + quoteName(column.name) + " " + column.type;
        if (column.part != ServerPart::Value) continue;
        const ColumnSchema& source = table.columns[column.source].schema;
        if (source.identity && isIntegerType(source.typeCode)) create += " GENERATED BY DEFAULT AS IDENTITY";
        if (!source.nullable) create += " NOT NULL";
    }
    create += ")";
    if (!execute(create) || !startCopy()) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    return TableStart::Ready;
}

bool PostgresWriter::startCopy() {
    std::string copy = "COPY " + qualifiedName() + " (";
    for (size_t i = 0; i < columns_.size(); ++i) copy += (i ? ", " : "") + quoteName(columns_[i].name);
    copy += ") FROM STDIN";
    PGresult* result = PQexec(connection_, copy.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
    if (!ok) error_ = trimmedMessage(PQerrorMessage(connection_));
    PQclear(result);
    copying_ = ok;
    rowsInCopy_ = 0;
    return ok;
}

bool PostgresWriter::flushCopy() {
    if (buffer_.empty()) return true;
    if (PQputCopyData(connection_, buffer_.data(), int(buffer_.size())) != 1) {
        error_ = trimmedMessage(PQerrorMessage(connection_));
        return false;
    }
    buffer_.clear();
    return true;
}

bool PostgresWriter::endCopy() {
    if (!flushCopy()) return false;
    copying_ = false;
    if (PQputCopyEnd(connection_, nullptr) != 1) {
        error_ = trimmedMessage(PQerrorMessage(connection_));
        return false;
    }
    bool ok = true;
    while (PGresult* result = PQgetResult(connection_)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            error_ = trimmedMessage(PQerrorMessage(connection_));
            ok = false;
        } else if (std::string(PQcmdTuples(result)) != std::to_string(rowsInCopy_)) {
            error_ = "the server took " + std::string(PQcmdTuples(result)) + " rows of " + std::to_string(rowsInCopy_) +
                     " sent";
            ok = false;
        }
        PQclear(result);
    }
    return ok;
}

bool PostgresWriter::addNulCompanion(size_t column) {
    // The rows so far go in; the column is added in the same transaction
    // (NULL in them) and the copy goes on naming it.
    size_t textColumn = 0;
    while (textColumn < columns_.size() &&
           !(columns_[textColumn].source == column && columns_[textColumn].part == ServerPart::Value))
        ++textColumn;
    if (textColumn == columns_.size()) return true;
    const ServerColumn companion = nulBytesColumnOf(columns_[textColumn], columns_);
    if (!endCopy() ||
        !execute("ALTER TABLE " + qualifiedName() + " ADD COLUMN " + quoteName(companion.name) + " bytea"))
        return false;
    columns_.push_back(companion);
    check_.addColumn(companion);
    hasNulCompanion_[column] = true;
    return startCopy();
}

bool PostgresWriter::writeRow(const RowView& row) {
    for (size_t c = 0; c < row.size() && c < hasNulCompanion_.size(); ++c) {
        if (hasNulCompanion_[c] || !holdsNul(row[c]) || table_.columns[c].schema.typeCode == TypeCode::SqlVariant)
            continue;
        if (!addNulCompanion(c)) {
            abandonTable(error_);
            return false;
        }
    }
    char scratch[kServerScratchBytes];
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ServerColumn& column = columns_[i];
        const Value& value = column.source < row.size() ? row[column.source] : Value();
        const ServerCell cell = serverCellOf(value, column, ServerKind::Postgres, scratch, textScratch_);
        if (i) buffer_.push_back('\t');
        if (cell.unwritable) ++undecodable_;
        if (cell.nulRemoved) ++nulValues_;
        check_.add(i, column, value, cell);
        if (cell.null) buffer_ += "\\N";
        else if (column.bytes) appendCopyBytes(buffer_, cell.data);
        else appendCopyText(buffer_, cell.data);
    }
    buffer_.push_back('\n');
    check_.addRow();
    ++rowsInCopy_;
    if (buffer_.size() >= kCopyChunkBytes && !flushCopy()) {
        abandonTable(error_);
        return false;
    }
    return true;
}

bool PostgresWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r)
        if (!writeRow(mappedRow(rows, r, columns, scratch))) return false;
    return true;
}

bool PostgresWriter::convertXmlColumns() {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].xml) continue;
        const std::string name = quoteName(columns_[i].name);
        const std::string table = qualifiedName();
        const std::string count = concatenated("SELECT count(*) FROM ", table, " WHERE ", name,
                                               " IS NOT NULL AND NOT xml_is_well_formed_content(", name, ")");
        PGresult* result = PQexec(connection_, count.c_str());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            error_ = trimmedMessage(PQerrorMessage(connection_));
            PQclear(result);
            return false;
        }
        const std::string malformed = PQgetvalue(result, 0, 0);
        PQclear(result);
        if (malformed != "0") {
            // Values that are not well-formed stay as text beside the column.
            NameRegistry names;
            for (const ServerColumn& column : columns_) names.reserve(column.name);
            const std::string text = quoteName(names.claim(concatenated(columns_[i].name, "_text")));
            if (!execute(concatenated("ALTER TABLE ", table, " ADD COLUMN ", text, " text")) ||
                !execute(concatenated("UPDATE ", table, " SET ", text, " = ", name, ", ", name, " = NULL WHERE ", name,
                                      " IS NOT NULL AND NOT xml_is_well_formed_content(", name, ")")))
                return false;
            note_ += concatenated(note_.empty() ? "" : "; ", malformed, " values of ", columns_[i].name,
                                  " are not well-formed xml: kept as text in ", columns_[i].name, "_text");
        }
        if (!execute(concatenated("ALTER TABLE ", table, " ALTER COLUMN ", name, " TYPE xml USING ", name, "::xml")))
            return false;
    }
    return true;
}

bool PostgresWriter::checkLoad() {
    PGresult* result =
        PQexec(connection_, check_.checkQuery(ServerKind::Postgres, qualifiedName(), &quoteName).c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1) {
        error_ = "the read-back check failed: " + trimmedMessage(PQerrorMessage(connection_));
        PQclear(result);
        return false;
    }
    std::vector<std::string> got;
    got.reserve(size_t(std::max(0, PQnfields(result))));
    for (int f = 0; f < PQnfields(result); ++f)
        got.push_back(PQgetisnull(result, 0, f) ? std::string() : std::string(PQgetvalue(result, 0, f)));
    PQclear(result);
    const std::string mismatch = check_.compare(got);
    if (!mismatch.empty()) error_ = "the read-back check differs: " + mismatch;
    return mismatch.empty();
}

void PostgresWriter::addKeys() {
    const std::string table = qualifiedName();
    for (const KeyConstraint& key : table_.keys) {
        std::string columns;
        for (const KeyColumn& column : key.columns) columns += (columns.empty() ? "" : ", ") + quoteName(column.name);
        // A key the rows break (recovered rows may repeat one) is left
        // out, with the server's reason in the note; the rows stay.
        execute("SAVEPOINT pw_key");
        if (!execute(concatenated("ALTER TABLE ", table, " ADD CONSTRAINT ", quoteName(key.name),
                                  key.primary ? " PRIMARY KEY (" : " UNIQUE (", columns, ")"))) {
            note_ += concatenated(note_.empty() ? "" : "; ", "key ", key.name, " not added: ", error_);
            execute("ROLLBACK TO SAVEPOINT pw_key");
        }
        execute("RELEASE SAVEPOINT pw_key");
    }
    for (const TableColumn& column : table_.columns) {
        if (!column.schema.identity || !isIntegerType(column.schema.typeCode)) continue;
        const std::string name = quoteName(column.schema.name);
        execute(concatenated("SELECT setval(pg_get_serial_sequence(", stringLiteral(table), ", ",
                             stringLiteral(column.schema.name), "), coalesce(max(", name, "), 0) + 1, false) FROM ",
                             table));
    }
    std::string comment;
    for (const CheckConstraint& check : table_.checks)
        comment += "CONSTRAINT " + check.name + " CHECK " + check.definition + "\n";
    for (const DefaultConstraint& value : table_.defaults)
        comment += "CONSTRAINT " + value.name + " DEFAULT " + value.definition + " FOR " + value.column + "\n";
    if (!comment.empty())
        execute("COMMENT ON TABLE " + table + " IS " + stringLiteral("T-SQL constraints of the source:\n" + comment));
}

bool PostgresWriter::endTable() {
    if (!endCopy() || !checkLoad() || !convertXmlColumns()) {
        abandonTable(error_);
        return false;
    }
    addKeys();
    if (!execute("COMMIT")) {
        abandonTable(error_);
        return false;
    }
    inTransaction_ = false;
    if (nulValues_)
        note_ += std::string(note_.empty() ? "" : "; ") + std::to_string(nulValues_) +
                 " texts hold U+0000: written without it, their exact bytes in the _bytes columns";
    return true;
}

bool PostgresWriter::finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>&) {
    if (!connection_) return true;
    for (const TableSchema& table : tables) {
        for (const ForeignKey& key : table.foreignKeys) {
            std::string columns, referenced;
            for (const std::string& c : key.columns) columns += (columns.empty() ? "" : ", ") + quoteName(c);
            for (const std::string& c : key.referencedColumns)
                referenced += (referenced.empty() ? "" : ", ") + quoteName(c);
            // NOT VALID: rows whose referenced row was lost stay loadable.
            execute(concatenated("ALTER TABLE ", quoteName(options_.serverSchemaPrefix + table.schemaName), ".",
                                 quoteName(table.name), " ADD CONSTRAINT ", quoteName(key.name), " FOREIGN KEY (",
                                 columns, ") REFERENCES ",
                                 quoteName(options_.serverSchemaPrefix + key.referencedSchema), ".",
                                 quoteName(key.referencedTable), " (", referenced, ") NOT VALID"));
        }
    }
    return true;
}

}  // namespace pw
