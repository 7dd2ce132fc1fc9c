#pragma once
// Why a file given as a database cannot be read as one, in words a user
// acts on: what the file is (empty, shorter than a page, text, a log file,
// something else) and what to open instead. Each text is the reason that
// follows the headline of a failed open (openText::withReason).

#include <cstdint>
#include <string>

#include "storage/FileHandle.h"
#include "storage/FileHeaderPage.h"

namespace pw {

namespace inputreasons {
constexpr size_t kSniffBytes = 4096;  // bytes looked at to tell text from binary
}

// A file that could not be opened: the system's reason.
std::string cannotOpenReason(const FileHandle& file);
// A file shorter than one page (`size` bytes; 0: empty).
std::string tooShortReason(uint64_t size);
// A transaction log file, as its file header page says.
std::string logFileReason(const FileHeaderPage& header);
// A file in which no page has a database page header: text, or other bytes.
std::string notDatabaseReason(const FileHandle& file);

}  // namespace pw
