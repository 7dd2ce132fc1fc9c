#include "export/SqlScriptWriter.h"

#include <filesystem>

#include "catalog/SqlName.h"
#include "catalog/TableConstraints.h"
#include "export/SqlLiteral.h"

namespace pw {
namespace {

constexpr size_t kRowsPerInsert = 1000;        // the server's limit for one VALUES list
constexpr int16_t kLargestFixedLength = 8000;  // bytes of varchar(8000), nvarchar(4000), varbinary(8000)

std::string qualified(const std::string& schema, const std::string& name) {
    return bracketName(schema.empty() ? "dbo" : schema) + "." + bracketName(name);
}

std::string identityClause(const std::string& identityText) {
    if (identityText.empty()) return {};
    std::string text = identityText;
    if (text.rfind("identity", 0) == 0) text = "IDENTITY" + text.substr(8);
    return " " + text;
}

bool hasLength(TypeCode code) {
    return code == TypeCode::VarChar || code == TypeCode::NVarChar || code == TypeCode::VarBinary ||
           code == TypeCode::Char || code == TypeCode::NChar || code == TypeCode::Binary;
}

}  // namespace

std::string scriptColumnType(const ColumnSchema& column, bool keepMaxLength) {
    // A type the engine does not know keeps its bytes.
    if (column.aliasTypeName.empty() && column.typeCode == TypeCode::Unknown) return "varbinary(max)";
    if (!column.aliasTypeName.empty() || !hasLength(column.typeCode)) return column.declaredType();
    const std::string_view name = systemTypeName(column.systemTypeId, column.userTypeId);
    const bool variable = column.typeCode == TypeCode::VarChar || column.typeCode == TypeCode::NVarChar ||
                          column.typeCode == TypeCode::VarBinary;
    int16_t maxLength = column.maxLength;
    if (column.declaredLength() == 0) {
        // A length the catalog lost: a variable type takes max (no value is
        // cut), a fixed one a single unit.
        maxLength = variable ? int16_t(-1) : int16_t(column.typeCode == TypeCode::NChar ? 2 : 1);
    }
    if (maxLength < 0 && !keepMaxLength) maxLength = kLargestFixedLength;
    return declaredTypeText(column.typeCode, name, maxLength, column.precision, column.scale);
}

SqlScriptWriter::SqlScriptWriter(ExportOptions options, CollationList collations, int64_t databaseCollationId)
    : options_(std::move(options)), collations_(std::move(collations)), databaseCollationId_(databaseCollationId) {}

SqlScriptWriter::~SqlScriptWriter() { closeFile(); }

bool SqlScriptWriter::openFile(const std::string& path) {
    closeFile();
    std::error_code ec;
    if (!options_.overwrite && std::filesystem::exists(path, ec)) {
        error_ = path + " exists; not overwritten";
        existingOutput_ = path;
        return false;
    }
    out_ = std::fopen(path.c_str(), "wb");
    // Written in large pieces: a few write calls per megabyte, not one per page of rows.
    if (out_) std::setvbuf(out_, nullptr, _IOFBF, size_t(1) << 20);
    if (!out_) {
        error_ = "cannot write " + path;
        return false;
    }
    path_ = path;
    lastPath_ = path;
    schemasWritten_.clear();
    write("-- Recovered by Pagewright");
    if (!options_.sourcePath.empty()) write(" from " + options_.sourcePath);
    write("\r\nSET ANSI_NULLS ON\r\nGO\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\n\r\n");
    return true;
}

std::string SqlScriptWriter::scriptPath() const {
    if (!options_.scriptFile.empty()) return options_.scriptFile;
    const std::string base = safeFileName(options_.databaseName.empty() ? "database" : options_.databaseName);
    return (std::filesystem::path(options_.outputPath) / (base + ".sql")).string();
}

void SqlScriptWriter::closeFile() {
    if (out_) {
        if (std::fclose(out_) != 0) writeFailed_ = true;
        out_ = nullptr;
    }
}

void SqlScriptWriter::write(std::string_view text) {
    if (!out_ || std::fwrite(text.data(), 1, text.size(), out_) != text.size()) writeFailed_ = true;
}

std::string createSchemaText(const std::string& schemaName) {
    if (schemaName.empty() || schemaName == "dbo") return {};
    // CREATE SCHEMA must be alone in its batch: run it through EXEC.
    return "IF SCHEMA_ID(" + unicodeStringLiteral(schemaName) + ") IS NULL EXEC(" +
           unicodeStringLiteral("CREATE SCHEMA " + bracketName(schemaName)) + ")\r\nGO\r\n";
}

std::string foreignKeysText(const TableSchema& table) {
    std::string text;
    for (const ForeignKey& key : table.foreignKeys)
        text += foreignKeyScript(table.schemaName, table.name, key) + "\r\nGO\r\n";
    return text;
}

std::string indexesText(const TableSchema& table) {
    std::string text;
    for (const IndexDefinition& index : table.indexes)
        text += createIndexScript(table.schemaName, table.name, index) + "\r\nGO\r\n";
    return text;
}

void SqlScriptWriter::writeSchemaOnce(const std::string& schemaName) {
    if (schemaName.empty() || schemaName == "dbo" || !schemasWritten_.insert(schemaName).second) return;
    write(createSchemaText(schemaName));
}

std::string SqlScriptWriter::createTableText(const TableSchema& table) const {
    const std::string name = qualified(table.schemaName, table.name);
    std::string text = "CREATE TABLE " + name + " (\r\n";
    bool first = true;
    for (const TableColumn& tableColumn : table.columns) {
        const ColumnSchema& column = tableColumn.schema;
        text += first ? "    " : ",\r\n    ";
        first = false;
        text += bracketName(column.name);
        if (isScriptedAsComputed(tableColumn)) {
            std::string definition = column.computedText.empty() ? "NULL" : column.computedText;
            text += " AS " + (definition.front() == '(' ? definition : "(" + definition + ")");
            if (tableColumn.placement.stored && !column.computedText.empty()) text += " PERSISTED";
            continue;
        }
        text += " " + scriptColumnType(column, options_.keepMaxLength);
        if (options_.saveCollation && column.collationId > 0 && column.collationId != databaseCollationId_) {
            auto it = collations_.find(column.collationId);
            if (it != collations_.end()) text += " COLLATE " + it->second.name;
        }
        text += identityClause(column.identityText);
        if (column.rowGuid) text += " ROWGUIDCOL";
        text += column.nullable ? " NULL" : " NOT NULL";
    }
    for (const KeyConstraint& key : table.keys) text += ",\r\n    " + keyConstraintClause(key);
    text += "\r\n)\r\nGO\r\n";
    for (const DefaultConstraint& value : table.defaults)
        text += defaultConstraintScript(table.schemaName, table.name, value) + "\r\nGO\r\n";
    for (const CheckConstraint& check : table.checks)
        text += checkConstraintScript(table.schemaName, table.name, check) + "\r\nGO\r\n";
    return text;
}

TableStart SqlScriptWriter::beginTable(const TableSchema& table) {
    if (options_.scriptPerTable) {
        const std::string name = tableFiles_.claim(safeFileName(table.schemaName + "." + table.name));
        if (!openFile((std::filesystem::path(options_.outputPath) / (name + ".sql")).string()))
            return TableStart::Failed;
    } else if (!out_ && !openFile(scriptPath())) {
        return TableStart::Failed;
    }
    table_ = &table;
    writeSchemaOnce(table.schemaName);
    write(createTableText(table));
    insertColumns_.clear();
    std::string names;
    identity_ = false;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const TableColumn& column = table.columns[i];
        if (!isInsertableColumn(column)) continue;
        names += (insertColumns_.empty() ? "" : ", ") + bracketName(column.schema.name);
        insertColumns_.push_back(i);
        if (!column.schema.identityText.empty()) identity_ = true;
    }
    const std::string name = qualified(table.schemaName, table.name);
    insertHead_ = "INSERT INTO " + name + " (" + names + ") VALUES";
    if (identity_ && !options_.schemaOnly) write("SET IDENTITY_INSERT " + name + " ON\r\nGO\r\n");
    batch_.clear();
    batchRows_ = 0;
    if (writeFailed_) {
        error_ = "writing " + path_ + " failed";
        return TableStart::Failed;
    }
    return TableStart::Ready;
}

bool SqlScriptWriter::writesRows() const {
    // Without inserted columns nothing a statement could name.
    return !options_.schemaOnly && table_ && !insertColumns_.empty();
}

void SqlScriptWriter::appendValueList(std::string& out, const RowView& row, uint64_t& undecodable) const {
    out.push_back('(');
    for (size_t k = 0; k < insertColumns_.size(); ++k) {
        if (k) out += ", ";
        const size_t i = insertColumns_[k];
        if (i >= row.size()) {
            out += "NULL";
            continue;
        }
        if (!appendSqlLiteral(out, row[i])) ++undecodable;
    }
    out.push_back(')');
}

bool SqlScriptWriter::writeValueList(std::string_view list) {
    if (options_.compatibleInserts) {
        write(insertHead_);
        write(" ");
        write(list);
        write("\r\n");
        if (++batchRows_ >= kRowsPerInsert) {
            write("GO\r\n");
            batchRows_ = 0;
        }
    } else {
        batch_ += batchRows_ == 0 ? "\r\n" : ",\r\n";
        batch_ += list;
        if (++batchRows_ >= kRowsPerInsert) flushBatch();
    }
    if (writeFailed_) error_ = "writing " + path_ + " failed";
    return !writeFailed_;
}

bool SqlScriptWriter::writeRow(const RowView& row) {
    if (!writesRows()) return true;
    values_.clear();
    appendValueList(values_, row, undecodable_);
    return writeValueList(values_);
}

void SqlScriptWriter::prepareBatch(RowBatch& rows, ColumnMap columns) const {
    if (!writesRows()) return;
    PreparedRows& lists = rows.prepared();
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r) {
        appendValueList(lists.bytes, mappedRow(rows, r, columns, scratch), lists.count);
        lists.ends.push_back(uint32_t(lists.bytes.size()));
    }
}

bool SqlScriptWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    if (!writesRows()) return true;
    const PreparedRows& lists = rows.prepared();
    if (lists.ends.size() != rows.size()) return TableWriter::writeBatch(rows, columns);  // not prepared
    undecodable_ += lists.count;
    const std::string_view bytes = lists.bytes;
    size_t start = 0;
    for (uint32_t end : lists.ends) {
        if (!writeValueList(bytes.substr(start, end - start))) return false;
        start = end;
    }
    return true;
}

void SqlScriptWriter::flushBatch() {
    if (batchRows_ == 0) return;
    if (!options_.compatibleInserts) {
        write(insertHead_);
        write(batch_);
        write("\r\n");
    }
    write("GO\r\n");
    batch_.clear();
    batchRows_ = 0;
}

bool SqlScriptWriter::endTable() {
    flushBatch();
    if (table_ && identity_ && !options_.schemaOnly)
        write("SET IDENTITY_INSERT " + qualified(table_->schemaName, table_->name) + " OFF\r\nGO\r\n");
    write("\r\n");
    table_ = nullptr;
    if (options_.scriptPerTable) closeFile();
    if (writeFailed_ && error_.empty()) error_ = "writing " + path_ + " failed";
    return !writeFailed_;
}

bool SqlScriptWriter::finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>& modules) {
    if (options_.scriptPerTable) {
        const std::string base = safeFileName(options_.databaseName.empty() ? "database" : options_.databaseName);
        if (!openFile((std::filesystem::path(options_.outputPath) / (base + "_objects.sql")).string())) return false;
    } else if (!out_ && !openFile(scriptPath())) {
        return false;
    }
    for (const TableSchema& table : tables) write(indexesText(table));
    for (const TableSchema& table : tables) write(foreignKeysText(table));
    for (const ModuleDefinition& module : modules) {
        if (module.text.empty()) continue;
        writeSchemaOnce(module.schemaName);
        std::string text = module.text;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        write(text + "\r\nGO\r\n\r\n");
    }
    closeFile();
    if (writeFailed_ && error_.empty()) error_ = "writing " + path_ + " failed";
    return !writeFailed_;
}

std::string scriptOutcomeComment(const ExportSummary& summary) {
    std::string text = "-- ";
    const std::vector<std::string> lines = exportOutcomeLines(summary);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // One comment line each: no line break may end the comment early.
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        text += (i ? "\r\n-- " : "") + line;
    }
    return text + "\r\n";
}

bool SqlScriptWriter::writeOutcome(const ExportSummary& summary) {
    if (!out_ && !lastPath_.empty()) {
        // The last script written (the one script, the objects' script, or
        // the script of the table that failed) is reopened to say so.
        out_ = std::fopen(lastPath_.c_str(), "ab");
        path_ = lastPath_;
    }
    if (!out_) return false;
    // A statement cut short by a failure is ended first, so that the
    // comment stands on a line of its own.
    write("\r\n" + scriptOutcomeComment(summary));
    closeFile();
    if (writeFailed_ && error_.empty()) error_ = "writing " + path_ + " failed";
    return !writeFailed_;
}

}  // namespace pw
