#include "export/SqliteWriter.h"

#include <filesystem>
#include <sqlite3.h>

#include "export/ExportModel.h"
#include "values/ValueText.h"

namespace pw {
namespace {

std::string sqliteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    return out + "\"";
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A pointer SQLite reads as a value even for zero bytes (a null pointer
// would bind NULL).
const char* nonNull(std::string_view bytes) { return bytes.data() ? bytes.data() : ""; }

}  // namespace

std::string SqliteWriter::sqliteType(const ColumnSchema& column) {
    switch (column.typeCode) {
        case TypeCode::BigInt:
        case TypeCode::Int:
        case TypeCode::SmallInt:
        case TypeCode::TinyInt:
        case TypeCode::Bit:
            return "INTEGER";
        case TypeCode::Float:
        case TypeCode::Real:
            return "REAL";
        case TypeCode::Decimal:
        case TypeCode::Numeric:
            return "DECIMAL_TEXT(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
        case TypeCode::Money:
            return "DECIMAL_TEXT(19,4)";
        case TypeCode::SmallMoney:
            return "DECIMAL_TEXT(10,4)";
        case TypeCode::SqlVariant:
            return "";
        default:
            return isBinaryType(column.typeCode) ? "BLOB" : "TEXT";
    }
}

SqliteWriter::SqliteWriter(ExportOptions options) : options_(std::move(options)) {}

SqliteWriter::~SqliteWriter() {
    if (insert_) sqlite3_finalize(insert_);
    if (db_) sqlite3_close(db_);
}

bool SqliteWriter::open() {
    if (db_) return true;
    std::error_code ec;
    if (std::filesystem::exists(options_.outputPath, ec)) {
        if (!options_.overwrite) {
            error_ = options_.outputPath + " exists; not overwritten";
            return false;
        }
        std::filesystem::remove(options_.outputPath, ec);
    }
    if (sqlite3_open_v2(options_.outputPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error_ = "cannot create " + options_.outputPath;
        return false;
    }
    return execute("PRAGMA journal_mode=OFF") && execute("PRAGMA synchronous=OFF") &&
           execute("PRAGMA locking_mode=EXCLUSIVE") && execute("PRAGMA cache_size=-65536");
}

bool SqliteWriter::execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error_ = message ? message : "sqlite error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

TableStart SqliteWriter::beginTable(const TableSchema& table) {
    if (!open()) return TableStart::Failed;
    std::string create = "CREATE TABLE " + sqliteName(table.outputName) + " (";
    std::string insert = "INSERT INTO " + sqliteName(table.outputName) + " VALUES (";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const std::string type = sqliteType(table.columns[i].schema);
        create += (i ? ", " : "") + sqliteName(table.columns[i].schema.name) + (type.empty() ? "" : " " + type);
        insert += i ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    // A table SQLite refuses (too many columns, a name it reserves) is
    // left out; the file and the other tables stay usable.
    if (!execute(create)) {
        error_ = "SQLite refused the table " + table.outputName + ": " + error_;
        return TableStart::Skipped;
    }
    if (insert_) sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &insert_, nullptr) != SQLITE_OK) {
        error_ = sqlite3_errmsg(db_);
        return TableStart::Failed;
    }
    if (!execute("BEGIN")) return TableStart::Failed;
    inTransaction_ = true;
    scratch_.assign(table.columns.size(), std::string());
    columnCount_ = table.columns.size();
    return TableStart::Ready;
}

namespace {

// Whether a value is bound as the formatter's text (decimal and money
// digits, date-times, GUIDs) rather than as itself.
bool boundAsFormattedText(const Value& value) {
    switch (value.kind) {
        case ValueKind::Null:
        case ValueKind::Boolean:
        case ValueKind::Integer:
        case ValueKind::Real:
        case ValueKind::Float:
        case ValueKind::Binary:
        case ValueKind::Text:
        case ValueKind::Xml:
            return false;
        default:
            return true;
    }
}

}  // namespace

void SqliteWriter::bindPrepared(int slot, const Value& value, std::string_view text) {
    int result = SQLITE_OK;
    switch (value.kind) {
        case ValueKind::Null:
            result = sqlite3_bind_null(insert_, slot);
            break;
        case ValueKind::Boolean:
        case ValueKind::Integer:
            result = sqlite3_bind_int64(insert_, slot, value.integer);
            break;
        case ValueKind::Real:
        case ValueKind::Float:
            result = sqlite3_bind_double(insert_, slot, value.floating);
            break;
        case ValueKind::Binary:
            result = value.bytes.empty()
                         ? sqlite3_bind_zeroblob(insert_, slot, 0)
                         : sqlite3_bind_blob64(insert_, slot, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
            break;
        case ValueKind::Text:
        case ValueKind::Xml:
            result = sqlite3_bind_text64(insert_, slot, nonNull(value.bytes), value.bytes.size(), SQLITE_STATIC,
                                         SQLITE_UTF8);
            break;
        default:
            // Decimal and money digits, date-times, GUIDs: the formatter's text.
            result = sqlite3_bind_text64(insert_, slot, nonNull(text), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
    }
    if (result != SQLITE_OK) {
        // SQLITE_TOOBIG: a value past SQLite's length limit.
        ++undecodable_;
        sqlite3_bind_null(insert_, slot);
    }
}

void SqliteWriter::bindValue(int slot, const Value& value, std::string& scratch) {
    scratch.clear();
    if (boundAsFormattedText(value)) appendValueText(scratch, value);
    bindPrepared(slot, value, scratch);
}

bool SqliteWriter::step() {
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool SqliteWriter::writeRow(const RowView& row) {
    if (!insert_) return false;
    sqlite3_reset(insert_);
    for (size_t i = 0; i < row.size() && i < scratch_.size(); ++i) {
        const int slot = int(i) + 1;
        const Value& value = row[i];
        if (!value.isNull() && !isWritableValue(value)) {
            ++undecodable_;
            sqlite3_bind_null(insert_, slot);
            continue;
        }
        bindValue(slot, value, scratch_[i]);
    }
    return step();
}

void SqliteWriter::prepareBatch(RowBatch& rows, ColumnMap columns) const {
    // One end per value of each row: where its text ends in the bytes.
    PreparedRows& texts = rows.prepared();
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowView row = mappedRow(rows, r, columns, scratch);
        for (size_t i = 0; i < columnCount_; ++i) {
            if (i < row.size() && boundAsFormattedText(row[i]) && isWritableValue(row[i]))
                appendValueText(texts.bytes, row[i]);
            texts.ends.push_back(uint32_t(texts.bytes.size()));
        }
    }
}

bool SqliteWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    if (!insert_) return false;
    const PreparedRows& texts = rows.prepared();
    if (texts.ends.size() != rows.size() * columnCount_) return TableWriter::writeBatch(rows, columns);  // not prepared
    const std::string_view bytes = texts.bytes;
    std::vector<Value> scratch;
    size_t at = 0;
    uint32_t start = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowView row = mappedRow(rows, r, columns, scratch);
        sqlite3_reset(insert_);
        for (size_t i = 0; i < columnCount_; ++i, ++at) {
            const uint32_t end = texts.ends[at];
            const std::string_view text = bytes.substr(start, end - start);
            start = end;
            if (i >= row.size()) continue;
            const int slot = int(i) + 1;
            const Value& value = row[i];
            if (!value.isNull() && !isWritableValue(value)) {
                ++undecodable_;
                sqlite3_bind_null(insert_, slot);
                continue;
            }
            bindPrepared(slot, value, text);
        }
        if (!step()) return false;
    }
    return true;
}

bool SqliteWriter::endTable() {
    if (insert_) sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (!db_ || !inTransaction_) return db_ != nullptr;
    inTransaction_ = false;
    return execute("COMMIT");
}

bool SqliteWriter::finish(const std::vector<TableSchema>&, const std::vector<ModuleDefinition>& modules) {
    if (!open()) return false;
    if (!execute(std::string("CREATE TABLE IF NOT EXISTS \"") + kDefinitionsTable +
                 "\" (\"name\" TEXT, \"type\" TEXT, \"definition\" TEXT, \"schema\" TEXT)"))
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, (std::string("INSERT INTO \"") + kDefinitionsTable + "\" VALUES (?, ?, ?, ?)").c_str(),
                           -1, &statement, nullptr) != SQLITE_OK) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    bool ok = execute("BEGIN");
    for (const ModuleDefinition& module : modules) {
        if (!ok) break;
        const std::string type = trimmed(module.type);
        sqlite3_reset(statement);
        sqlite3_bind_text64(statement, 1, nonNull(module.name), module.name.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(statement, 2, nonNull(type), type.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_text64(statement, 3, nonNull(module.text), module.text.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(statement, 4, nonNull(module.schemaName), module.schemaName.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            error_ = sqlite3_errmsg(db_);
            ok = false;
        }
    }
    sqlite3_finalize(statement);
    ok = ok && execute("COMMIT");
    // The file is complete: release it (and its exclusive lock) at once.
    const bool closed = sqlite3_close(db_) == SQLITE_OK;
    db_ = nullptr;
    if (!closed && error_.empty()) error_ = "cannot close " + options_.outputPath;
    return ok && closed;
}

}  // namespace pw
