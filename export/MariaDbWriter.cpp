#include "export/MariaDbWriter.h"

#include <mysql.h>

#include <map>

#include "export/SqlText.h"
#include "values/NumberKind.h"

namespace pw {
namespace {

std::string stringLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        switch (c) {
            case '\0': out += "\\0"; break;
            case '\'': out += "\\'"; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\x1a': out += "\\Z"; break;
            default: out.push_back(c);
        }
    }
    return out + "'";
}

void appendStringLiteral(std::string& out, std::string_view text) {
    out.push_back('\'');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\0' && c != '\'' && c != '\\' && c != '\n' && c != '\r' && c != '\x1a') continue;
        out.append(text.data() + start, i - start);
        out.push_back('\\');
        out.push_back(c == '\0' ? '0' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\x1a' ? 'Z' : c);
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
    out.push_back('\'');
}

void appendHexLiteral(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "X'";
    const size_t at = out.size();
    out.resize(at + bytes.size() * 2);
    char* p = out.data() + at;
    for (unsigned char b : bytes) {
        *p++ = kHex[b >> 4];
        *p++ = kHex[b & 15];
    }
    out.push_back('\'');
}

// Values written as number literals rather than quoted text.
bool isNumberCell(const Value& value, const ServerColumn& column) {
    if (column.part == ServerPart::OffsetMinutes) return true;
    if (column.part != ServerPart::Value || column.bytes || value.variantType != 0) return false;
    return isNumberKind(value.kind);
}

bool isIntegerType(TypeCode code) {
    return code == TypeCode::TinyInt || code == TypeCode::SmallInt || code == TypeCode::Int || code == TypeCode::BigInt;
}

MYSQL* openConnection(const MariaDbAddress& address, std::string& error) {
    MYSQL* connection = mysql_init(nullptr);
    if (!connection) {
        error = "out of memory";
        return nullptr;
    }
    // The password, when the address has none, from the option files'
    // [client] group (~/.my.cnf), as the server's own client reads it.
    mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "client");
    mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned timeout = 10;
    mysql_optionsv(connection, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const char* host = address.host.empty() ? nullptr : address.host.c_str();
    const char* user = address.user.empty() ? nullptr : address.user.c_str();
    const char* password = address.password ? address.password->c_str() : nullptr;
    const char* socket = address.socket.empty() ? nullptr : address.socket.c_str();
    if (!mysql_real_connect(connection, host, user, password, address.database.c_str(), address.port, socket, 0)) {
        error = mysql_error(connection);
        mysql_close(connection);
        return nullptr;
    }
    return connection;
}

}  // namespace

MariaDbWriter::MariaDbWriter(ExportOptions options) : options_(std::move(options)) {}

MariaDbWriter::~MariaDbWriter() {
    if (connection_) mysql_close(connection_);
}

std::string MariaDbWriter::quoteName(const std::string& name) {
    std::string out = "`";
    for (char c : name) {
        out.push_back(c);
        if (c == '`') out.push_back('`');
    }
    return out + "`";
}

std::string MariaDbWriter::serverTableName(const TableSchema& table) const {
    return options_.serverSchemaPrefix + table.outputName;
}

std::string MariaDbWriter::currentPath() const { return redactedAddress(options_.outputPath) + " " + tableName_; }

std::string MariaDbWriter::testConnection(const std::string& text) {
    std::string error;
    const std::optional<MariaDbAddress> address = parseMariaDbAddress(text, error);
    if (!address) return error;
    MYSQL* connection = openConnection(*address, error);
    if (connection) mysql_close(connection);
    return connection ? std::string() : error;
}

bool MariaDbWriter::connect() {
    if (connection_) return true;
    std::string error;
    address_ = parseMariaDbAddress(options_.outputPath, error);
    if (address_) connection_ = openConnection(*address_, error);
    if (!connection_) {
        error_ = "cannot connect to MariaDB at " + redactedAddress(options_.outputPath) + ": " + error;
        return false;
    }
    // Strict: a value the column cannot hold is an error, never cut short.
    return execute("SET NAMES utf8mb4 COLLATE utf8mb4_bin") &&
           execute("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION'") &&
           execute("SET SESSION time_zone = '+00:00'") && execute("SET SESSION foreign_key_checks = 0");
}

bool MariaDbWriter::execute(const std::string& sql) {
    if (mysql_real_query(connection_, sql.data(), sql.size()) != 0) {
        error_ = mysql_error(connection_);
        return false;
    }
    // Statements here return no rows; a result is freed all the same.
    if (MYSQL_RES* result = mysql_store_result(connection_)) mysql_free_result(result);
    return true;
}

void MariaDbWriter::abandonTable(const std::string& why) {
    std::string state = "rolled back";
    if (mysql_ping(connection_) == 0) {
        execute("ROLLBACK");
        if (created_) execute("DROP TABLE IF EXISTS " + quoteName(tableName_));
    } else if (created_) {
        // The connection was lost (the server rolled the transaction back):
        // the empty table is dropped through a new one.
        std::string error;
        MYSQL* again = address_ ? openConnection(*address_, error) : nullptr;
        const std::string drop = "DROP TABLE IF EXISTS " + quoteName(tableName_);
        if (!again || mysql_real_query(again, drop.data(), drop.size()) != 0)
            state = "rolled back; its empty table could not be dropped";
        if (again) mysql_close(again);
    }
    created_ = false;
    error_ = "MariaDB: table " + tableName_ + " not loaded (" + state + "): " + why;
}

TableStart MariaDbWriter::beginTable(const TableSchema& table) {
    if (!connect()) return TableStart::Failed;
    table_ = table;
    tableName_ = serverTableName(table);
    columns_ = serverColumnsOf(table, ServerKind::MariaDb);
    check_.reset(columns_);
    note_ = leftOutColumnsNote(table);
    created_ = false;
    const std::string name = quoteName(tableName_);
    const std::string ask =
        "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
        "TABLE_NAME = " +
        stringLiteral(tableName_);
    bool found = false;
    if (mysql_real_query(connection_, ask.data(), ask.size()) != 0) {
        abandonTable(mysql_error(connection_));
        return TableStart::Failed;
    }
    if (MYSQL_RES* result = mysql_store_result(connection_)) {
        MYSQL_ROW row = mysql_fetch_row(result);
        found = row && row[0] && std::string(row[0]) != "0";
        mysql_free_result(result);
    }
    if (found && !options_.overwrite) {
        abandonTable("the table exists in the database (--force replaces the tables being written)");
        existingOutput_ = "table " + tableName_ + " of " + redactedAddress(options_.outputPath);
        return TableStart::Failed;
    }
    if (found && !execute("DROP TABLE " + name)) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    std::string create = "CREATE TABLE " + name + " (";
    insertHead_ = "INSERT INTO " + name + " (";
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ServerColumn& column = columns_[i];
        create += (i ? ", " : "") + quoteName(column.name) + " " + column.type;
        insertHead_ += (i ? ", " : "") + quoteName(column.name);
        if (column.part == ServerPart::Value && !table.columns[column.source].schema.nullable) create += " NOT NULL";
    }
    create += ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin";
    insertHead_ += ") VALUES ";
    if (!execute(create)) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    created_ = true;
    if (!execute("START TRANSACTION")) {
        abandonTable(error_);
        return TableStart::Failed;
    }
    statement_.clear();
    return TableStart::Ready;
}

bool MariaDbWriter::flushInsert() {
    if (statement_.empty()) return true;
    const bool ok = execute(statement_);
    statement_.clear();
    return ok;
}

bool MariaDbWriter::writeRow(const RowView& row) {
    if (statement_.empty()) statement_ = insertHead_;
    else statement_.push_back(',');
    statement_.push_back('(');
    char scratch[kServerScratchBytes];
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ServerColumn& column = columns_[i];
        const Value& value = column.source < row.size() ? row[column.source] : Value();
        const ServerCell cell = serverCellOf(value, column, ServerKind::MariaDb, scratch, textScratch_);
        if (i) statement_.push_back(',');
        if (cell.unwritable) ++undecodable_;
        check_.add(i, column, value, cell);
        if (cell.null) statement_ += "NULL";
        else if (column.bytes) appendHexLiteral(statement_, cell.data);
        else if (isNumberCell(value, column)) statement_ += cell.data;
        else appendStringLiteral(statement_, cell.data);
    }
    statement_.push_back(')');
    check_.addRow();
    if (statement_.size() >= kStatementBytes && !flushInsert()) {
        abandonTable(error_);
        return false;
    }
    return true;
}

bool MariaDbWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r)
        if (!writeRow(mappedRow(rows, r, columns, scratch))) return false;
    return true;
}

void MariaDbWriter::addKeys() {
    // Each clause rebuilds the table: all of them go in one ALTER TABLE,
    // and only when the server refuses that one by one (naming each it
    // refuses in the note).
    std::vector<std::pair<std::string, std::string>> clauses;  // what, clause
    for (const KeyConstraint& key : table_.keys) {
        std::string columns;
        for (const KeyColumn& column : key.columns) columns += (columns.empty() ? "" : ", ") + quoteName(column.name);
        clauses.emplace_back("key " + key.name, (key.primary ? "ADD PRIMARY KEY ("
                                                             : "ADD CONSTRAINT " + quoteName(key.name) + " UNIQUE (") +
                                                    columns + ")");
    }
    for (const ServerColumn& column : columns_) {
        if (column.part != ServerPart::Value) continue;
        const ColumnSchema& source = table_.columns[column.source].schema;
        if (!source.identity || !isIntegerType(source.typeCode)) continue;
        // AUTO_INCREMENT needs an index that starts with the column; the
        // counter goes past the largest value by itself.
        bool indexed = false;
        for (const KeyConstraint& key : table_.keys)
            indexed = indexed || (!key.columns.empty() && key.columns[0].name == source.name);
        clauses.emplace_back("AUTO_INCREMENT of " + source.name,
                             "MODIFY " + quoteName(column.name) + " " + column.type + " NOT NULL AUTO_INCREMENT" +
                                 (indexed ? "" : ", ADD KEY (" + quoteName(column.name) + ")"));
    }
    std::string comment;
    for (const CheckConstraint& check : table_.checks)
        comment += "CONSTRAINT " + check.name + " CHECK " + check.definition + "\n";
    for (const DefaultConstraint& value : table_.defaults)
        comment += "CONSTRAINT " + value.name + " DEFAULT " + value.definition + " FOR " + value.column + "\n";
    if (!comment.empty()) {
        comment = "T-SQL constraints of the source:\n" + comment;
        if (comment.size() > 2048) comment.resize(2048);
        clauses.emplace_back("the comment", "COMMENT = " + stringLiteral(comment));
    }
    if (clauses.empty()) return;
    const std::string alter = "ALTER TABLE " + quoteName(tableName_) + " ";
    std::string all;
    for (const auto& clause : clauses) all += (all.empty() ? "" : ", ") + clause.second;
    if (execute(alter + all)) return;
    for (const auto& [what, clause] : clauses)
        if (!execute(alter + clause)) note_ += std::string(note_.empty() ? "" : "; ") + what + " not added: " + error_;
}

bool MariaDbWriter::endTable() {
    if (!flushInsert()) {
        abandonTable(error_);
        return false;
    }
    const std::string query = check_.checkQuery(ServerKind::MariaDb, quoteName(tableName_), &quoteName);
    std::vector<std::string> got;
    if (mysql_real_query(connection_, query.data(), query.size()) != 0) {
        abandonTable("the read-back check failed: " + std::string(mysql_error(connection_)));
        return false;
    }
    if (MYSQL_RES* result = mysql_store_result(connection_)) {
        if (MYSQL_ROW row = mysql_fetch_row(result))
            for (unsigned f = 0; f < mysql_num_fields(result); ++f) got.push_back(row[f] ? row[f] : "");
        mysql_free_result(result);
    }
    const std::string mismatch = check_.compare(got);
    if (!mismatch.empty()) {
        abandonTable("the read-back check differs: " + mismatch);
        return false;
    }
    if (!execute("COMMIT")) {
        abandonTable(error_);
        return false;
    }
    created_ = false;
    addKeys();
    return true;
}

bool MariaDbWriter::finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>&) {
    if (!connection_) return true;
    std::map<std::pair<std::string, std::string>, std::string> names;
    for (const TableSchema& table : tables) names[{table.schemaName, table.name}] = serverTableName(table);
    for (const TableSchema& table : tables) {
        for (const ForeignKey& key : table.foreignKeys) {
            auto referenced = names.find({key.referencedSchema, key.referencedTable});
            if (referenced == names.end()) continue;
            std::string columns, referencedColumns;
            for (const std::string& c : key.columns) columns += (columns.empty() ? "" : ", ") + quoteName(c);
            for (const std::string& c : key.referencedColumns)
                referencedColumns += (referencedColumns.empty() ? "" : ", ") + quoteName(c);
            execute(concatenated("ALTER TABLE ", quoteName(serverTableName(table)), " ADD CONSTRAINT ",
                                 quoteName(key.name), " FOREIGN KEY (", columns, ") REFERENCES ",
                                 quoteName(referenced->second), " (", referencedColumns, ")"));
        }
    }
    return true;
}

}  // namespace pw
