#pragma once
// Cells of the record list as text for the clipboard, in the form
// spreadsheets read when pasted: one line per row (CR LF ends), cells
// separated by TAB, a cell quoted ("" inside) when it holds a TAB, a line
// break or a quote. The first line holds the column headings.

#include <string>
#include <vector>

namespace pw {

std::string formatClipboardTable(const std::vector<std::string>& headings,
                                 const std::vector<std::vector<std::string>>& rows);

}  // namespace pw
