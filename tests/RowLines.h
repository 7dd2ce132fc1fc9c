#pragma once
// A decoded row as a tsv line, for tests that compare whole reads: each
// value's text (NULL as \N; TAB, LF, CR and backslash escaped), TAB between
// them, with the row's origin (file:page/slot@offset state) when `origin`.

#include <string>

#include "rows/RowBatch.h"
#include "values/ValueText.h"

namespace pw::test {

inline std::string tsvLine(const RowView& row, bool origin = false) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
        if (c) line += '\t';
        if (row[c].isNull()) {
            line += "\\N";
            continue;
        }
        for (char ch : valueText(row[c])) {
            switch (ch) {
                case '\\': line += "\\\\"; break;
                case '\t': line += "\\t"; break;
                case '\n': line += "\\n"; break;
                case '\r': line += "\\r"; break;
                default: line += ch;
            }
        }
    }
    if (origin) {
        const RowOrigin& at = row.origin();
        line += "\t" + std::to_string(at.page.fileNumber) + ":" + std::to_string(at.page.pageNumber) + "/" +
                std::to_string(at.slot) + "@" + std::to_string(at.offset) + " " + std::string(rowStateName(at.state));
    }
    return line + "\n";
}

}  // namespace pw::test
