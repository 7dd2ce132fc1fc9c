#include "storage/InputReasons.h"

#include <algorithm>
#include <vector>

#include "storage/PageGeometry.h"

namespace pw {

namespace {

// Printable ASCII, tabs and line ends, and well-formed UTF-8 sequences (one
// cut by the end of the bytes looked at included).
bool looksLikeText(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t b = bytes[i];
        if (b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F)) {
            ++i;
            continue;
        }
        size_t following = 0;
        if (b >= 0xC2 && b <= 0xDF) following = 1;
        else if (b >= 0xE0 && b <= 0xEF) following = 2;
        else if (b >= 0xF0 && b <= 0xF4) following = 3;
        else return false;
        for (size_t k = 1; k <= following; ++k) {
            if (i + k == bytes.size()) return true;  // cut by the window
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        }
        i += following + 1;
    }
    return true;
}

}  // namespace

std::string cannotOpenReason(const FileHandle& file) {
    return "it cannot be opened: " + (file.openError().empty() ? std::string("unknown error") : file.openError());
}

std::string tooShortReason(uint64_t size) {
    if (size == 0) return "the file is empty (0 bytes)";
    return "the file holds " + std::to_string(size) + " bytes, less than one page (" + std::to_string(kPageSize) +
           " bytes): it holds no page of a database";
}

std::string logFileReason(const FileHeaderPage& header) {
    return "it is a transaction log file (.ldf): its file header page names file " + std::to_string(header.fileId) +
           ", the log of the database with binding id " + header.bindingIdText() +
           "; a log file holds log records, no data pages: open the database's data file (.mdf), with the log "
           "beside it";
}

std::string notDatabaseReason(const FileHandle& file) {
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(file.size(), inputreasons::kSniffBytes)));
    head.resize(file.readAt(0, head.data(), head.size()));
    if (looksLikeText(head)) return "it is a text file, not a database file: no page of it has a database page header";
    return "no page of it has a database page header: it is not a SQL Server data file, or every page of it is "
           "damaged";
}

}  // namespace pw
