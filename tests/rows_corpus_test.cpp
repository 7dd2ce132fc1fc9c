// Rows and definitions of the real data files against their truth: the
// Northwind and pubs rows value by value (large values included) in
// Standard and Advanced mode, the row counts of every other file's user
// tables, and the definition texts of views, procedures and triggers.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "catalog/Database.h"
#include "rows/DefinitionReader.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "values/CodePageText.h"
#include "values/ValueText.h"

namespace pw {
namespace {

using Lines = std::vector<std::string>;

// Opens in binary mode, so a CR of a CRLF line end stays at the end of each line. A missing or
// unreadable file gives an empty vector, because the first getline fails.
Lines readLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Lines lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// getline drops a final empty field, so the check below adds it back. For example, "a\t" gives
// {"a", ""} and "a\t\tb" gives {"a", "", "b"}. An empty line gives no parts at all.
std::vector<std::string> split(const std::string& line, char separator = '\t') {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!line.empty() && line.back() == separator) parts.push_back("");
    return parts;
}

// Members are built in declaration order before the body runs, so the sink and context exist when
// the context is pointed at the sink. They are destroyed in reverse order, so the database goes
// first. The open result may be null, and every caller asserts on it.
struct Opened {
    explicit Opened(const std::filesystem::path& path, bool advanced) {
        context.sink = &sink;
        OpenOptions options;
        options.advancedMode = advanced;
        database = OpenedDatabase::open(path.string(), context, options);
    }
    test::RecordingSink sink;
    fixtures::JobOwner context;
    std::unique_ptr<OpenedDatabase> database;
};

// A value as the truth files write it: NULL as \N; backslash, TAB, LF and
// CR escaped.
std::string truthText(const Value& value) {
    // Backslashes are doubled first, so a stored text "\N" becomes "\\N" and cannot be mistaken
    // for a NULL.
    if (value.isNull()) return "\\N";
    std::string text = valueText(value), out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Only user tables (type "U " with its trailing space) match, by bare or qualified name, and the
// first match in catalog order wins. With the same bare name in two schemas, the qualified name is
// the only way to reach the second table.
const CatalogObject* tableNamed(const Database& database, const std::string& name) {
    for (const CatalogObject& object : database.objects())
        if (object.type == "U " && (object.name == name || database.qualifiedNameOf(object) == name)) return &object;
    return nullptr;
}

// The table as TSV lines, header first; empty when there is no such table.
Lines tableLines(Opened& opened, const std::string& table) {
    const CatalogObject* object = tableNamed(opened.database->catalog(), table);
    if (!object) return {};
    TableSelection selection = opened.database->selectTable(object->objectId);
    // Starts with one empty header line that the column loop fills.
    Lines lines(1);
    // The row truth holds the stored columns: a computed column that is not
    // persisted has no value in the records (the truth READMEs say so).
    std::vector<bool> stored;
    for (const TableColumn& column : selection.layout.columns) {
        // The flag is kept per layout column, so the row loop can skip the same columns and keep
        // each row's cell count equal to the header's.
        stored.push_back(!column.schema.computed || column.placement.stored);
        if (stored.back()) lines[0] += (lines[0].empty() ? "" : "\t") + column.schema.name;
    }
    auto reader = opened.database->readTable(selection, opened.database->readOptions());
    reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            RowView row = rows.row(r);
            std::string line;
            bool first = true;
            for (size_t c = 0; c < row.size(); ++c) {
                // Cells beyond the layout's column count have no flag and are kept.
                if (c < stored.size() && !stored[c]) continue;
                line += (first ? "" : "\t") + truthText(row[c]);
                first = false;
            }
            lines.push_back(std::move(line));
        }
        return true;
    });
    return lines;
}

struct Mask {
    std::string table, keyColumn, key, column;
};

// Whether `got` equals the truth line `want`, where a masked cell of `want`
// ("?GETDATE?") matches anything.
bool sameRow(const std::string& want, const std::string& got) {
    // Equal lines match at once; the cell-by-cell check runs only for lines that carry the mask.
    if (want == got) return true;
    if (want.find("?GETDATE?") == std::string::npos) return false;
    auto a = split(want), b = split(got);
    // Lines with differing cell counts never match. For example, want "1\t?GETDATE?\tx" matches
    // got "1\t2001-01-01\tx", but not got "1\t2001-01-01".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && a[i] != "?GETDATE?") return false;
    return true;
}

// Truth lines not matched by a decoded line (each decoded line used once),
// and the decoded lines left over.
std::pair<Lines, Lines> compare(Lines truth, Lines got) {
    // Both vectors are copies, so sorting them leaves the caller's lines untouched and lets
    // lower_bound find exact matches.
    std::sort(truth.begin(), truth.end());
    std::sort(got.begin(), got.end());
    Lines missing, extra;
    std::vector<bool> used(got.size(), false);
    for (const std::string& want : truth) {
        auto exact = std::lower_bound(got.begin(), got.end(), want);
        size_t found = got.size();
        // Walks past equal lines already used, so each duplicate truth line needs its own decoded
        // line. Two truth "a" lines against one decoded "a" leave one "a" missing.
        for (auto it = exact; it != got.end() && *it == want; ++it)
            if (!used[size_t(it - got.begin())]) {
                found = size_t(it - got.begin());
                break;
            }
        // A masked truth line rarely matches exactly, so it falls back to a linear scan. That scan
        // takes the first unused decoded line in sorted order that the mask allows.
        if (found == got.size() && want.find("?GETDATE?") != std::string::npos)
            for (size_t i = 0; i < got.size(); ++i)
                if (!used[i] && sameRow(want, got[i])) {
                    found = i;
                    break;
                }
        if (found == got.size()) missing.push_back(want);
        else used[found] = true;
    }
    // Every decoded line not consumed by some truth line is reported as extra.
    for (size_t i = 0; i < got.size(); ++i)
        if (!used[i]) extra.push_back(got[i]);
    return {missing, extra};
}

// file is the corpus file name; variant names its folder under truth/rows.
struct Variant {
    std::string file, variant;
};

// The truth variants held by data files and backups (mvcmusicstore's truth
// names rows by joined names and is checked apart).
std::vector<Variant> truthVariants() {
    std::vector<std::string> dataFiles = test::corpusFilesOfKind("data");
    for (const std::string& backup : test::corpusFilesOfKind("backup")) dataFiles.push_back(backup);
    std::vector<Variant> variants;
    Lines index = readLines(test::corpusDir() / "truth" / "rows" / "INDEX.tsv");
    // Starts at one to skip the header line of INDEX.tsv.
    for (size_t i = 1; i < index.size(); ++i) {
        auto parts = split(index[i]);
        // Lines with fewer than two fields are skipped, as is the variant checked apart.
        if (parts.size() < 2 || parts[1] == "mvcmusicstore") continue;
        // An index entry whose file is neither a data file nor a backup in the corpus is ignored.
        if (std::find(dataFiles.begin(), dataFiles.end(), parts[0]) == dataFiles.end()) continue;
        variants.push_back({parts[0], parts[1]});
    }
    return variants;
}

std::vector<std::string> truthTables(const std::string& variant) {
    std::vector<std::string> tables;
    for (const auto& entry : std::filesystem::directory_iterator(test::corpusDir() / "truth" / "rows" / variant)) {
        std::string name = entry.path().filename().string();
        // Bookkeeping files and .resolved. files are not table truths; the length check keeps
        // substr in range for short names.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tsv" && name != "COUNTS.tsv" && name != "SCHEMA.tsv" &&
            name != "MASK.tsv" && name != "CHANGES.tsv" && name.find(".resolved.") == std::string::npos)
            tables.push_back(name.substr(0, name.size() - 4));
    }
    // Sorted because directory iteration order is unspecified, so tables are checked in a stable
    // order.
    std::sort(tables.begin(), tables.end());
    return tables;
}

void checkTruthRows(bool advanced) {
    auto variants = truthVariants();
    ASSERT_FALSE(variants.empty());
    for (const Variant& v : variants) {
        // Each variant opens its file anew in the requested mode.
        Opened opened(test::corpusFile(v.file), advanced);
        ASSERT_TRUE(opened.database) << v.file;
        for (const std::string& table : truthTables(v.variant)) {
            SCOPED_TRACE(v.file + " " + table);
            Lines truth = readLines(test::corpusDir() / "truth" / "rows" / v.variant / (table + ".tsv"));
            Lines got = tableLines(opened, table);
            // An ASSERT here returns from checkTruthRows, so the remaining tables and variants are
            // not checked after such a failure.
            ASSERT_FALSE(got.empty());
            ASSERT_FALSE(truth.empty());
            EXPECT_EQ(got[0], truth[0]);  // the column names
            // The header lines are dropped before the rows are compared as sets.
            auto [missing, extra] = compare(Lines(truth.begin() + 1, truth.end()), Lines(got.begin() + 1, got.end()));
            // gtest evaluates the streamed message only when the expectation fails, so front() is
            // called only on a non-empty vector.
            EXPECT_TRUE(missing.empty()) << missing.size() << " truth rows missing, first: " << missing.front();
            // In Advanced mode, rows beyond the truth are allowed; only rows missing from the
            // truth count as a failure.
            if (!advanced) {
                EXPECT_TRUE(extra.empty()) << extra.size() << " rows too many, first: " << extra.front();
            }
        }
    }
}

TEST(RowsCorpus, NorthwindAndPubsRowsEqualTheirTruthInStandardMode) {
    PW_REQUIRE_CORPUS();
    // Standard mode demands that the two sets of rows are equal, with neither missing nor extra
    // rows.
    checkTruthRows(false);
}

TEST(RowsCorpus, AdvancedModeHoldsEveryTruthRow) {
    PW_REQUIRE_CORPUS();
    checkTruthRows(true);
}

TEST(RowsCorpus, EveryValueOfEveryUserTableHasAText) {
    PW_REQUIRE_CORPUS();
    size_t tables = 0;
    for (const std::string& fileName : test::corpusFilesOfKind("data")) {
        // Every data file is read in Standard mode, and every user table of its catalog is read.
        Opened opened(test::corpusFile(fileName), false);
        ASSERT_TRUE(opened.database) << fileName;
        for (const CatalogObject& object : opened.database->catalog().objects()) {
            if (object.type != "U ") continue;
            SCOPED_TRACE(fileName + " " + object.name);
            TableSelection selection = opened.database->selectTable(object.objectId);
            auto reader = opened.database->readTable(selection, opened.database->readOptions());
            reader->read([&](const RowBatch& rows) {
                for (size_t r = 0; r < rows.size(); ++r) {
                    RowView row = rows.row(r);
                    for (size_t c = 0; c < row.size(); ++c) {
                        // Character and binary data may be empty; any other
                        // value has a text whenever it is not NULL.
                        const Value& value = row[c];
                        EXPECT_NE(value.kind, ValueKind::Invalid) << selection.layout.columns[c].schema.name;
                        // Only text, binary and XML values may legitimately have an empty text.
                        if (value.kind != ValueKind::Text && value.kind != ValueKind::Binary &&
                            value.kind != ValueKind::Xml && !value.isNull()) {
                            EXPECT_FALSE(valueText(value).empty()) << selection.layout.columns[c].schema.name;
                        }
                    }
                }
                return true;
            });
            ++tables;
        }
    }
    // The count guards against a corpus that yields almost no tables, which would let the checks
    // above pass vacuously.
    EXPECT_GT(tables, 150u);
}

// The script batches (separated by GO lines) of a truth script.
Lines scriptBatches(const std::string& scriptName) {
    std::vector<uint8_t> bytes = test::readFileBytes(test::corpusDir() / "truth" / "scripts" / scriptName);
    std::string text;
    // An FF FE byte-order mark means UTF-16LE, decoded without the mark; anything else is read as
    // code page 1252.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        text = utf16leToUtf8(Bytes(bytes.data() + 2, bytes.size() - 2));
    else text = decodeCodePage(Bytes(bytes.data(), bytes.size()), 1252);
    // The first batch holds the text before the first GO. A script that ends in GO leaves an empty
    // last batch.
    Lines batches(1);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string trimmed = line;
        // Removes every whitespace byte, inner ones and CR included, so a CRLF line "GO\r" and
        // even "G O" count as separators; mixed case such as "Go" does not.
        trimmed.erase(std::remove_if(trimmed.begin(), trimmed.end(), [](unsigned char c) { return std::isspace(c); }),
                      trimmed.end());
        if (trimmed == "GO" || trimmed == "go") batches.emplace_back();
        else batches.back() += line + "\n";
    }
    return batches;
}

// Each run of whitespace becomes one space, and leading and trailing whitespace is dropped. For
// example, "  a \n\tb  " gives "a b".
std::string normalised(const std::string& text) {
    std::string out;
    bool blank = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            // The flag is set only after some output exists, which drops leading blanks; trailing
            // blanks vanish because a space is written only before a following character.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += char(c);
    }
    return out;
}

std::string lowered(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The batch that creates `name` ("create view [name]", "create procedure
// "name"" …), normalised; empty when the script has none.
std::string scriptFor(const Lines& batches, const std::string& name) {
    for (const std::string& batch : batches) {
        std::string text = normalised(batch);
        std::string lower = lowered(text);
        for (const char* kind : {"create view ", "create procedure ", "create proc ", "create trigger "}) {
            // The keyword is tested on the lowered text, but the name is then matched in the
            // original text, so name matching is case-sensitive.
            if (lower.rfind(kind, 0) != 0) continue;
            std::string rest = text.substr(std::string(kind).size());
            for (const std::string& quoted :
                 {name, "\"" + name + "\"", "[" + name + "]", "dbo." + name, "[dbo].[" + name + "]"}) {
                if (rest.rfind(quoted, 0) != 0) continue;
                // The end of the text counts as a space. The check stops a prefix match: for name
                // "Invoices", "create view Invoices2 as" is rejected because '2' follows.
                char after = rest.size() > quoted.size() ? rest[quoted.size()] : ' ';
                if (after == ' ' || after == '(' || after == '\n') return text;
            }
        }
    }
    return {};
}

TEST(RowsCorpus, DefinitionsEqualTheirScripts) {
    PW_REQUIRE_CORPUS();
    // Only these two variants have a creation script to compare against.
    const std::map<std::string, std::string> scripts = {{"nw2000", "sql2000msi_instnwnd.sql"},
                                                        {"pubs2000", "sql2000msi_instpubs.sql"}};
    for (const Variant& v : truthVariants()) {
        SCOPED_TRACE(v.file);
        if (!scripts.count(v.variant)) continue;  // variants without a creation script of their own
        Lines batches = scriptBatches(scripts.at(v.variant));
        Opened opened(test::corpusFile(v.file), false);
        ASSERT_TRUE(opened.database);
        int checked = 0;
        for (const CatalogObject& object : opened.database->catalog().objects()) {
            // Only views, procedures and triggers are compared, by their two-character type codes.
            if (object.type != "V " && object.type != "P " && object.type != "TR") continue;
            std::string want = scriptFor(batches, object.name);
            if (want.empty()) continue;  // an object the script did not make (diagram procedures …)
            SCOPED_TRACE(object.name);
            std::string got = normalised(opened.database->definitionText(object.objectId));
            // A debugger may have prefixed the stored text with a comment line.
            if (got != want && got.size() > want.size() && got.rfind("--", 0) == 0)
                got = got.substr(got.size() - want.size());
            EXPECT_EQ(got, want);
            ++checked;
        }
        // Each scripted variant must yield at least five definitions found in its script.
        EXPECT_GE(checked, 5);
        const auto& log = opened.sink.logLines;
        // Reading definitions must have logged both the start and the end message to the recording
        // sink.
        EXPECT_NE(std::find(log.begin(), log.end(), definitionText::kRetrieving), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), definitionText::kRetrievingDone), log.end());
    }
}

TEST(RowsCorpus, EveryTextSampleDecodesWithItsColumnsCodePage) {
    PW_REQUIRE_CORPUS();
    // Each sample row is a map from header name to field.
    auto samples = test::readTsv(test::corpusDir() / "truth" / "text_samples.tsv");
    ASSERT_FALSE(samples.empty());
    size_t matched = 0;
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.at("file") + " " + sample.at("table") + " " + sample.at("key") + " " + sample.at("column"));
        Opened opened(test::corpusFile(sample.at("file")), false);
        ASSERT_TRUE(opened.database);
        const CatalogObject* object = tableNamed(opened.database->catalog(), sample.at("table"));
        ASSERT_NE(object, nullptr);
        TableSelection selection = opened.database->selectTable(object->objectId);
        // The column count serves as a not-found marker, which the two assertions below check.
        size_t keyColumn = selection.layout.columns.size(), valueColumn = keyColumn;
        for (size_t c = 0; c < selection.layout.columns.size(); ++c) {
            if (selection.layout.columns[c].schema.name == sample.at("key_column")) keyColumn = c;
            if (selection.layout.columns[c].schema.name == sample.at("column")) valueColumn = c;
        }
        ASSERT_LT(keyColumn, selection.layout.columns.size());
        ASSERT_LT(valueColumn, selection.layout.columns.size());
        size_t found = 0;
        auto reader = opened.database->readTable(selection, opened.database->readOptions());
        reader->read([&](const RowBatch& rows) {
            for (size_t r = 0; r < rows.size(); ++r) {
                RowView row = rows.row(r);
                // The key is compared as its value text, so numeric keys match their written form.
                if (valueText(row[keyColumn]) != sample.at("key")) continue;
                if (valueText(row[valueColumn]) == sample.at("expected_text")) ++found;
            }
            return true;
        });
        // Exactly one row must carry both the key and the expected text. A duplicate row with the
        // same key and text makes two, and the check fails.
        EXPECT_EQ(found, 1u);
        // Counts only samples that matched exactly once, so the final check fails if any sample
        // did not.
        matched += found == 1;
    }
    EXPECT_EQ(matched, samples.size());
}

TEST(RowsCorpus, LargeValuesOfNorthwindAreWhole) {
    PW_REQUIRE_CORPUS();
    Opened opened(test::corpusFile("v539_northwind_sql2000_msi.mdf"), false);
    ASSERT_TRUE(opened.database);
    const CatalogObject* categories = tableNamed(opened.database->catalog(), "Categories");
    ASSERT_NE(categories, nullptr);
    TableSelection selection = opened.database->selectTable(categories->objectId);
    auto reader = opened.database->readTable(selection, opened.database->readOptions());
    size_t pictures = 0;
    reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            // The fourth column of the table is taken as the picture.
            const Value& picture = rows.row(r)[3];
            EXPECT_EQ(picture.kind, ValueKind::Binary);
            // A size over 10,000 bytes shows the whole value was joined, not only its first piece.
            EXPECT_GT(picture.bytes.size(), 10000u);  // whole OLE pictures, not a first page
            ++pictures;
        }
        return true;
    });
    // The table holds eight rows.
    EXPECT_EQ(pictures, 8u);
    // Reading the large values must record no damage. The first entry's detail is read only on
    // failure, when the tally is not empty.
    EXPECT_TRUE(opened.database->damage().empty())
        << opened.database->damage().summary() << " "
        << (opened.database->damage().entries().empty() ? std::string()
                                                        : opened.database->damage().entries()[0].detail);
}

}  // namespace
}  // namespace pw
