#pragma once
// The file header page (page 0 of every data file, type 15). Its current
// record is the one slot 0 points at (older copies of the record may remain
// on the page); the record's variable columns hold, among others:
//   0 the database binding id (16 bytes) · 2 the file id (i16) · 3 the
//   filegroup id (i16) · 4 the size of the file in pages (u32).
//
// Hostile input: the record is walked with bounds checks; a record that does
// not hold the columns gives valid = false.

#include <cstdint>

#include "storage/ByteReader.h"

namespace pw {

namespace fileheader {
constexpr uint8_t kPageType = 15;
constexpr size_t kBindingColumn = 0;
constexpr size_t kFileIdColumn = 2;
constexpr size_t kFilegroupColumn = 3;
constexpr size_t kSizeColumn = 4;
}  // namespace fileheader

struct FileHeaderFacts {
    bool valid = false;
    int16_t fileId = 0;
    int16_t filegroupId = 0;
    uint32_t sizeInPages = 0;
};

FileHeaderFacts parseFileHeaderPage(Bytes page);

}  // namespace pw
