#include "export/SqliteWriter.h"

#include <sqlite3.h>
#include <algorithm>
#include <bit>
#include <charconv>
#include <filesystem>
#include <mutex>

#include "export/ExportManifest.h"
#include "export/ExportModel.h"
#include "export/ExportNames.h"
#include "export/SqliteExpression.h"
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

// The digits a double gives back exactly (DBL_DIG).
constexpr int kExactDoubleDigits = 15;

bool isNumberType(TypeCode code) {
    return code == TypeCode::Decimal || code == TypeCode::Numeric || code == TypeCode::Money ||
           code == TypeCode::SmallMoney;
}

// The precision of a number column: money 19, smallmoney 10, decimal p.
int numberPrecision(const ColumnSchema& column) {
    if (column.typeCode == TypeCode::Money) return 19;
    if (column.typeCode == TypeCode::SmallMoney) return 10;
    return column.precision;
}

// Significant digits of decimal text ("-0012.3400" has 4: 1234).
int significantDigits(std::string_view text) {
    int first = -1, last = -1, position = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        if (c != '0') {
            if (first < 0) first = position;
            last = position;
        }
        ++position;
    }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

bool SqliteWriter::hasExactCompanion(const ColumnSchema& column) {
    return isNumberType(column.typeCode) && numberPrecision(column) > kExactDoubleDigits;
}

std::string SqliteWriter::sqliteType(const ColumnSchema& column) {
    switch (column.typeCode) {
        case TypeCode::BigInt:
        case TypeCode::Int:
        case TypeCode::SmallInt:
        case TypeCode::TinyInt:
        case TypeCode::Bit: return "INTEGER";
        case TypeCode::Float:
        case TypeCode::Real: return "REAL";
        case TypeCode::Decimal:
        case TypeCode::Numeric:
            return "REAL DECIMAL(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
        case TypeCode::Money: return "REAL DECIMAL(19,4)";
        case TypeCode::SmallMoney: return "REAL DECIMAL(10,4)";
        case TypeCode::SqlVariant: return "";
        default: return isBinaryType(column.typeCode) ? "BLOB" : "TEXT";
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
    for (size_t i = 0; i < parameters_.size(); ++i) row += i ? ", ?" : "?";
    row += ")";
    std::string insert = "INSERT INTO " + tableName_ + insertColumns_ + " VALUES ";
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
    return execute("PRAGMA page_size=65536") && execute("PRAGMA journal_mode=OFF") &&
           execute("PRAGMA synchronous=OFF") && execute("PRAGMA locking_mode=EXCLUSIVE") &&
           execute("PRAGMA cache_size=-65536");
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
    // Companion names: free among the table's own.
    NameRegistry names;
    for (const TableColumn& column : table.columns) names.reserve(column.schema.name);
    parameters_.clear();
    insertColumns_.clear();
    std::vector<std::pair<std::string, std::string>> numbers;
    std::string create = "CREATE TABLE " + sqliteName(table.outputName) + " (";
    std::string companions;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const TableColumn& column = table.columns[i];
        const std::string type = sqliteType(column.schema);
        const std::string name = sqliteName(column.schema.name);
        create += (i ? ", " : "") + name + (type.empty() ? "" : " " + type);
        if (column.schema.computed && !column.placement.stored) {
            // The export keeps only those whose expression translates.
            const auto expression = sqliteExpressionOf(column.schema.computedText, table.columns);
            create += " GENERATED ALWAYS AS (" + expression.value_or("NULL") + ") VIRTUAL";
            continue;
        }
        parameters_.push_back({i, false});
        insertColumns_ += (insertColumns_.empty() ? " (" : ", ") + name;
        if (hasExactCompanion(column.schema)) {
            const std::string companion = names.claim(column.schema.name + "_exact");
            companions += ", " + sqliteName(companion) + " TEXT";
            parameters_.push_back({i, true});
            insertColumns_ += ", " + sqliteName(companion);
            numbers.emplace_back(column.schema.name, companion);
        } else if (isNumberType(column.schema.typeCode)) {
            numbers.emplace_back(column.schema.name, std::string());
        }
    }
    create += companions + ")";
    if (!insertColumns_.empty()) insertColumns_ += ")";
    // A table SQLite refuses (too many columns, a name it reserves) is
    // left out; the file and the other tables stay usable.
    if (!execute(create)) {
        error_ = "SQLite refused the table " + table.outputName + ": " + error_;
        return TableStart::Skipped;
    }
    std::string numberText;
    for (const auto& [column, companion] : numbers)
        numberText += (numberText.empty() ? "" : "; ") + column +
                      (companion.empty() ? " (a number: every value has at most 15 significant digits)"
                                         : " (a number; exact digits in " + companion +
                                               " where there are more than 15 significant digits)");
    if (!numberText.empty()) numberColumns_.emplace_back(table.outputName, numberText);
    finalizeInserts();
    tableName_ = sqliteName(table.outputName);
    columnCount_ = table.columns.size();
    // Statements of up to kMostRowsPerInsert rows, within SQLite's limit
    // of parameters.
    const size_t limit = size_t(std::max(sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1), 1));
    rowsPerInsert_ = 1;
    while (rowsPerInsert_ * 2 <= kMostRowsPerInsert &&
           rowsPerInsert_ * 2 * std::max<size_t>(parameters_.size(), 1) <= limit)
        rowsPerInsert_ *= 2;
    if (!parameters_.empty() && !insertFor(1)) return TableStart::Failed;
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
        case ValueKind::Xml: return false;
        default: return true;
    }
}

}  // namespace

void SqliteWriter::bindPrepared(sqlite3_stmt* insert, int slot, const Value& value, std::string_view text) {
    int result = SQLITE_OK;
    switch (value.kind) {
        case ValueKind::Null: result = sqlite3_bind_null(insert, slot); break;
        case ValueKind::Boolean:
        case ValueKind::Integer: result = sqlite3_bind_int64(insert, slot, value.integer); break;
        case ValueKind::Real:
        case ValueKind::Float: result = sqlite3_bind_double(insert, slot, value.floating); break;
        case ValueKind::Binary:
            result = value.bytes.empty()
                         ? sqlite3_bind_zeroblob(insert, slot, 0)
                         : sqlite3_bind_blob64(insert, slot, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
            break;
        case ValueKind::Text:
        case ValueKind::Xml:
            result =
                sqlite3_bind_text64(insert, slot, nonNull(value.bytes), value.bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
        case ValueKind::Decimal:
        case ValueKind::Money: {
            // The double nearest to the exact digits (from_chars rounds
            // correctly and ignores the locale).
            double number = 0;
            const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
            result = parsed.ec == std::errc() && parsed.ptr == text.data() + text.size()
                         ? sqlite3_bind_double(insert, slot, number)
                         : SQLITE_MISMATCH;
            break;
        }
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

template <typename TextOf, typename AsNull>
void SqliteWriter::bindRow(sqlite3_stmt* insert, int slot, const RowView& row, const TextOf& textOf,
                           const AsNull& asNull) {
    for (const Parameter& parameter : parameters_) {
        const size_t c = parameter.column;
        if (c >= row.size() || asNull(c)) {
            sqlite3_bind_null(insert, slot++);
            continue;
        }
        const std::string_view text = textOf(c);
        if (parameter.exactDigits) {
            // The digits, where the number alone does not give them back.
            if ((row[c].kind == ValueKind::Decimal || row[c].kind == ValueKind::Money) &&
                significantDigits(text) > kExactDoubleDigits)
                sqlite3_bind_text64(insert, slot, nonNull(text), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            else sqlite3_bind_null(insert, slot);
            ++slot;
            continue;
        }
        bindPrepared(insert, slot++, row[c], text);
    }
}

bool SqliteWriter::writeRow(const RowView& row) {
    if (parameters_.empty()) return true;
    sqlite3_stmt* insert = insertFor(1);
    if (!insert) return false;
    sqlite3_reset(insert);
    std::vector<bool> asNull(columnCount_, false);
    for (size_t i = 0; i < columnCount_ && i < row.size(); ++i) {
        const Value& value = row[i];
        std::string& text = scratch_[i];
        text.clear();
        if (!value.isNull() && !isWritableValue(value)) {
            asNull[i] = true;
            ++undecodable_;
            continue;
        }
        if (boundAsFormattedText(value)) appendValueText(text, value);
    }
    bindRow(
        insert, 1, row, [&](size_t c) { return std::string_view(scratch_[c]); },
        [&](size_t c) { return bool(asNull[c]); });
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
    if (parameters_.empty()) return true;
    const char* bytes = texts.bytes.data();
    const uint32_t* ends = texts.ends.data();
    std::vector<Value> scratch;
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
            const size_t first = r * columnCount_;
            auto textOf = [&](size_t c) {
                const size_t at = first + c;
                const uint32_t start = at == 0 ? 0 : ends[at - 1] & ~kWrittenAsNull;
                return std::string_view(bytes + start, (ends[at] & ~kWrittenAsNull) - start);
            };
            auto asNull = [&](size_t c) { return (ends[first + c] & kWrittenAsNull) != 0; };
            bindRow(insert, slot, row, textOf, asNull);
            slot += int(parameters_.size());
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

bool SqliteWriter::writeOutcome(const ExportSummary& summary) {
    // After a failure the file may not exist (it was not replaced) or be
    // unwritable: what can be recorded is.
    if (!db_) {
        // Closed by finish, or never made (the export failed before any
        // table): the file is reopened, never replaced.
        std::error_code ec;
        if (!summary.existingOutput.empty() || !std::filesystem::exists(options_.outputPath, ec)) return false;
        if (sqlite3_open_v2(options_.outputPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            if (db_) sqlite3_close(db_);
            db_ = nullptr;
            return false;
        }
    }
    finalizeInserts();
    if (inTransaction_) {
        // The rows of a table that failed: kept when they can be.
        inTransaction_ = false;
        if (!execute("COMMIT")) execute("ROLLBACK");
    }
    const std::vector<std::string>& names = manifestColumnNames();
    std::string create = std::string("CREATE TABLE \"") + kOutcomeTable + "\" (";
    for (size_t i = 0; i < names.size(); ++i) {
        const bool number =
            names[i] == "rows_written" || names[i] == "undecodable_values" || names[i] == "damage_count";
        create += (i ? ", " : "") + sqliteName(names[i]) + (number ? " INTEGER" : " TEXT");
    }
    create += ", \"numbers\" TEXT)";
    const std::string savedError = error_;
    bool ok = execute(std::string("DROP TABLE IF EXISTS \"") + kOutcomeTable + "\"") && execute(create);
    sqlite3_stmt* statement = nullptr;
    if (ok) {
        std::string insert = std::string("INSERT INTO \"") + kOutcomeTable + "\" VALUES (";
        for (size_t i = 0; i <= names.size(); ++i) insert += i ? ", ?" : "?";
        insert += ")";
        ok = sqlite3_prepare_v2(db_, insert.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    }
    ok = ok && execute("BEGIN");
    for (const ManifestRow& row : manifestRows(summary)) {
        if (!ok) break;
        std::string numbers;
        for (const auto& [table, text] : numberColumns_)
            if (table == row.outputName) numbers = text;
        sqlite3_reset(statement);
        int slot = 1;
        auto text = [&](const std::string& value) {
            sqlite3_bind_text64(statement, slot++, nonNull(value), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        };
        auto number = [&](uint64_t value) { sqlite3_bind_int64(statement, slot++, int64_t(value)); };
        text(row.table);
        text(row.outputName);
        text(row.status);
        number(row.rowsWritten);
        number(row.undecodableValues);
        number(row.damageCount);
        text(row.damage);
        text(row.stoppedAt);
        text(row.columnsLeftOut);
        text(row.note);
        text(numbers);
        ok = sqlite3_step(statement) == SQLITE_DONE;
    }
    if (statement) sqlite3_finalize(statement);
    ok = ok && execute("COMMIT");
    if (!ok && savedError.empty() && error_.empty()) error_ = sqlite3_errmsg(db_);
    if (!savedError.empty()) error_ = savedError;  // the first error is the one that counts
    // The file is complete: release it (and its exclusive lock) at once.
    const bool closed = sqlite3_close(db_) == SQLITE_OK;
    db_ = nullptr;
    if (!closed && error_.empty()) error_ = "cannot close " + options_.outputPath;
    return ok && closed;
}

}  // namespace pw
