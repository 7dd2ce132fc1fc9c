#include "export/SqliteWriter.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <mutex>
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
    finalizeInserts();
    if (db_) sqlite3_close(db_);
}

void SqliteWriter::finalizeInserts() {
    for (sqlite3_stmt*& statement : inserts_) {
        if (statement) sqlite3_finalize(statement);
        statement = nullptr;
    }
}

sqlite3_stmt* SqliteWriter::insertFor(size_t rows) {
    // rows is a power of two: its statement sits at log2(rows).
    const size_t at = size_t(std::countr_zero(rows));
    if (at >= inserts_.size()) inserts_.resize(at + 1, nullptr);
    if (inserts_[at]) return inserts_[at];
    std::string row = "(";
    for (size_t i = 0; i < columnCount_; ++i) row += i ? ", ?" : "?";
    row += ")";
    std::string insert = "INSERT INTO " + tableName_ + " VALUES ";
    for (size_t r = 0; r < rows; ++r) insert += (r ? ", " : "") + row;
    if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &inserts_[at], nullptr) != SQLITE_OK) {
        error_ = sqlite3_errmsg(db_);
        return nullptr;
    }
    return inserts_[at];
}

bool SqliteWriter::open() {
    if (db_) return true;
    std::error_code ec;
    if (std::filesystem::exists(options_.outputPath, ec)) {
        if (!options_.overwrite) {
            error_ = options_.outputPath + " exists; not overwritten";
            existingOutput_ = options_.outputPath;
            return false;
        }
        std::filesystem::remove(options_.outputPath, ec);
    }
    // SQLite keeps no statistics of its memory (a lock taken on every
    // allocation otherwise); set before its first use in the process, and
    // left as it is when SQLite was in use already.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // One thread uses the connection: no lock around every call.
    if (sqlite3_open_v2(options_.outputPath.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error_ = "cannot create " + options_.outputPath;
        return false;
    }
    return execute("PRAGMA page_size=65536") && execute("PRAGMA journal_mode=OFF") && execute("PRAGMA synchronous=OFF") &&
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
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const std::string type = sqliteType(table.columns[i].schema);
        create += (i ? ", " : "") + sqliteName(table.columns[i].schema.name) + (type.empty() ? "" : " " + type);
    }
    create += ")";
    // A table SQLite refuses (too many columns, a name it reserves) is
    // left out; the file and the other tables stay usable.
    if (!execute(create)) {
        error_ = "SQLite refused the table " + table.outputName + ": " + error_;
        return TableStart::Skipped;
    }
    finalizeInserts();
    tableName_ = sqliteName(table.outputName);
    columnCount_ = table.columns.size();
    // Statements of up to kMostRowsPerInsert rows, within SQLite's limit
    // of parameters.
    const size_t parameters = size_t(std::max(sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1), 1));
    rowsPerInsert_ = 1;
    while (rowsPerInsert_ * 2 <= kMostRowsPerInsert && rowsPerInsert_ * 2 * std::max<size_t>(columnCount_, 1) <= parameters)
        rowsPerInsert_ *= 2;
    if (!insertFor(1)) return TableStart::Failed;
    if (!execute("BEGIN")) return TableStart::Failed;
    inTransaction_ = true;
    scratch_.assign(table.columns.size(), std::string());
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

void SqliteWriter::bindPrepared(sqlite3_stmt* insert, int slot, const Value& value, std::string_view text) {
    int result = SQLITE_OK;
    switch (value.kind) {
        case ValueKind::Null:
            result = sqlite3_bind_null(insert, slot);
            break;
        case ValueKind::Boolean:
        case ValueKind::Integer:
            result = sqlite3_bind_int64(insert, slot, value.integer);
            break;
        case ValueKind::Real:
        case ValueKind::Float:
            result = sqlite3_bind_double(insert, slot, value.floating);
            break;
        case ValueKind::Binary:
            result = value.bytes.empty()
                         ? sqlite3_bind_zeroblob(insert, slot, 0)
                         : sqlite3_bind_blob64(insert, slot, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
            break;
        case ValueKind::Text:
        case ValueKind::Xml:
            result = sqlite3_bind_text64(insert, slot, nonNull(value.bytes), value.bytes.size(), SQLITE_STATIC,
                                         SQLITE_UTF8);
            break;
        default:
            // Decimal and money digits, date-times, GUIDs: the formatter's text.
            result = sqlite3_bind_text64(insert, slot, nonNull(text), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
    }
    if (result != SQLITE_OK) {
        // SQLITE_TOOBIG: a value past SQLite's length limit.
        ++undecodable_;
        sqlite3_bind_null(insert, slot);
    }
}

bool SqliteWriter::step(sqlite3_stmt* insert) {
    if (sqlite3_step(insert) != SQLITE_DONE) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool SqliteWriter::writeRow(const RowView& row) {
    sqlite3_stmt* insert = insertFor(1);
    if (!insert) return false;
    sqlite3_reset(insert);
    for (size_t i = 0; i < columnCount_; ++i) {
        const int slot = int(i) + 1;
        if (i >= row.size()) {
            sqlite3_bind_null(insert, slot);
            continue;
        }
        const Value& value = row[i];
        if (!value.isNull() && !isWritableValue(value)) {
            ++undecodable_;
            sqlite3_bind_null(insert, slot);
            continue;
        }
        std::string& text = scratch_[i];
        text.clear();
        if (boundAsFormattedText(value)) appendValueText(text, value);
        bindPrepared(insert, slot, value, text);
    }
    return step(insert);
}

namespace {

// The end of a value's text in the prepared bytes, and whether the value
// is to be written as NULL (it cannot be written as what it is).
constexpr uint32_t kWrittenAsNull = 0x80000000u;

}  // namespace

void SqliteWriter::prepareBatch(RowBatch& rows, ColumnMap columns) const {
    // One end per value of each row: where its text ends in the bytes,
    // marked when the value is written as NULL (and counted).
    PreparedRows& texts = rows.prepared();
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowView row = mappedRow(rows, r, columns, scratch);
        for (size_t i = 0; i < columnCount_; ++i) {
            uint32_t mark = 0;
            if (i >= row.size()) {
                mark = kWrittenAsNull;
            } else if (!row[i].isNull() && !isWritableValue(row[i])) {
                mark = kWrittenAsNull;
                ++texts.count;
            } else if (boundAsFormattedText(row[i])) {
                appendValueText(texts.bytes, row[i]);
            }
            texts.ends.push_back(uint32_t(texts.bytes.size()) | mark);
        }
    }
}

bool SqliteWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    const PreparedRows& texts = rows.prepared();
    if (texts.ends.size() != rows.size() * columnCount_) return TableWriter::writeBatch(rows, columns);  // not prepared
    undecodable_ += texts.count;
    const char* bytes = texts.bytes.data();
    std::vector<Value> scratch;
    const uint32_t* ends = texts.ends.data();
    uint32_t start = 0;
    // As many rows per statement as the largest power of two that fits.
    for (size_t r = 0; r < rows.size();) {
        size_t count = rowsPerInsert_;
        while (count > rows.size() - r) count /= 2;
        sqlite3_stmt* insert = insertFor(count);
        if (!insert) return false;
        sqlite3_reset(insert);
        int slot = 1;
        for (size_t k = 0; k < count; ++k, ++r) {
            const RowView row = mappedRow(rows, r, columns, scratch);
            for (size_t i = 0; i < columnCount_; ++i, ++ends, ++slot) {
                const uint32_t end = *ends & ~kWrittenAsNull;
                const std::string_view text(bytes + start, end - start);
                start = end;
                if (*ends & kWrittenAsNull) sqlite3_bind_null(insert, slot);
                else bindPrepared(insert, slot, row[i], text);
            }
        }
        if (!step(insert)) return false;
    }
    return true;
}

bool SqliteWriter::endTable() {
    finalizeInserts();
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
