#pragma once
// One page taken apart for the page view: its header fields, its slot
// array (each slot's offset, what the record there is and how long), and
// its bytes for the hex view. Reads the page through the database's page
// store (torn-page bits restored, checksum verified); nothing is trusted:
// the slot array is read through SlottedPage and each record through
// RecordView, both bounded by the page.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/PageStore.h"

namespace pw {

class OpenedDatabase;

struct PageField {
    std::string name;
    std::string value;
    size_t offset = 0;  // in the page
    size_t length = 0;
};

struct PageSlot {
    int32_t slot = -1;
    uint16_t offset = 0;
    std::string status;  // "record", "empty", "rejected"
    std::string kind;    // "primary", "ghost data", "forwarding stub" …
    size_t length = 0;   // bytes of the record (0 for empty and rejected slots)
};

struct PageInspection {
    PagePointer page{0, 0};
    bool read = false;
    std::string problem;  // why the page could not be read
    std::string check;    // "checksum ok", "torn page" …
    PageBuffer buffer;
    std::vector<PageField> fields;
    bool slotArrayUsable = false;
    std::vector<PageSlot> slotEntries;
    // The slot whose record covers `offset`; -1 for none.
    int32_t slotAt(size_t offset) const;
};

// Reads page `page` and takes it apart.
PageInspection readPageInspection(const OpenedDatabase& database, PagePointer page);
// Takes apart a page already read (bytes as read, repaired by the caller).
void inspectPageBytes(PageInspection& inspection);

// "01 9A 00 …" lines of 16 bytes: offset (4 hex digits), the bytes, and
// their printable ASCII.
std::string formatHexLines(const uint8_t* bytes, size_t size, size_t firstOffset = 0);
// Characters of one full line of formatHexLines, its line end included.
constexpr size_t kHexLineLength = 79;
// Where the two digits of byte `byteIndex` start in formatHexLines' text.
size_t hexTextPosition(size_t byteIndex);
// The record kind's name.
std::string recordKindName(uint8_t kind);

}  // namespace pw
