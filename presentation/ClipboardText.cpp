#include "presentation/ClipboardText.h"

namespace pw {
namespace {

void appendCell(std::string& out, const std::string& text) {
    if (text.find_first_of("\t\r\n\"") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendLine(std::string& out, const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out += '\t';
        appendCell(out, cells[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string formatClipboardTable(const std::vector<std::string>& headings,
                                 const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    appendLine(out, headings);
    for (const std::vector<std::string>& row : rows) appendLine(out, row);
    return out;
}

}  // namespace pw
