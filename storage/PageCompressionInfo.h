#pragma once
// The compression information of a page-compressed data page (pages whose
// type flag bits have 0x80), read in place. It follows the page header:
//   96 flags (0x02 anchor record present, 0x04 dictionary present)
//   97 page modification count (u16) · 99 dictionary offset from byte 96
//   (u16) · 101 size of the compression information (u16)
//   then the anchor record (a CD record holding each column's common
//   prefix) and the dictionary: a u16 entry count, one u16 end offset per
//   entry (counted from the dictionary start), the entries' bytes.

#include <cstdint>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/CompressedRecordView.h"
#include "storage/PageHeader.h"

namespace pw {

struct PageCompressionInfo {
    bool present = false;
    uint8_t flags = 0;
    uint16_t modificationCount = 0;
    uint16_t dictionaryOffset = 0;
    uint16_t size = 0;
    bool hasAnchor = false;
    bool hasDictionary = false;
    CompressedRecordView anchor;
    std::vector<VariableColumn> anchorLongColumns;
    // One entry per dictionary symbol; an entry whose bounds are impossible
    // is empty.
    std::vector<Bytes> dictionary;
};

// Reads the compression information of `page` (its whole bytes). Absent
// information, or a SQL Server 2000 page (`legacyCatalog`), gives
// present == false.
PageCompressionInfo parsePageCompressionInfo(Bytes page, const PageHeader& header, bool legacyCatalog);

}  // namespace pw
