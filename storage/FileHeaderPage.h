#pragma once
// Page 0 of every data file: the file header page (type 15). Its one record
// keeps the file's identity in variable columns: 0 the database binding
// GUID (equal in every file of one database), 2 the file id, 3 the
// filegroup id, 4 the size in pages; its fixed part holds the kind of the
// file (a 4-byte integer: 0 in the primary data files, 1 in the secondary
// data files and 2 in the transaction log files of the corpus). A secondary
// data file (.ndf) is recognised by it: a file id other than 1, no boot
// page; a log file (.ldf) by its kind, or where the record has no fixed
// part by file id 2 in no filegroup (the first log file of a database).

#include <array>
#include <cstdint>
#include <string>

#include "storage/ByteReader.h"

namespace pw {

struct FileHeaderPage {
    bool valid = false;  // a type-15 page whose record holds the columns
    int16_t fileId = 0;
    int16_t filegroupId = 0;
    uint32_t sizeInPages = 0;
    std::array<uint8_t, 16> bindingId{};
    int32_t fileKind = -1;  // the record's fixed integer; -1 when the record has none

    // A transaction log file: it holds log records, no data pages.
    bool isLogFile() const;

    // The binding GUID as text ("41E5ED48-E0C6-4D88-8C18-93B466DEDC68").
    std::string bindingIdText() const;
};

// Parses page 0's bytes; valid is false when the page is not a file header.
FileHeaderPage parseFileHeaderPage(Bytes page);

// Reads the file header of the data file at `path` (page 0 at the origin
// the file's size implies, torn-page bits restored); not valid when the
// file cannot be read or holds none.
FileHeaderPage readFileHeaderPage(const std::string& path);

}  // namespace pw
