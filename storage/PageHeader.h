#pragma once
// The 96-byte header at the start of every page, torn-page repair and the
// page checksum. Layout (little-endian):
//   0 header version · 1 page type · 2 type flag bits (0x80: compression info)
//   3 level · 4 flag bits (0x0100 torn-page protection, 0x0200 checksum)
//   6 index id · 8 previous page · 14 pminlen · 16 next page · 22 slot count
//   24 object id · 28 free count · 30 free data offset · 32 this page
//   38 reserved count · 40 LSN (u32, u32, u16) · 50 xact reserved count
//   52 transaction id (u32 at 52, u16 at 56) · 58 ghost record count
//   60 torn bits (two saved bits for each of the 16 sectors) or checksum
//
// In files of SQL Server 2005 and later the object id and index id of the
// header are the two parts of the page's allocation unit id; in SQL Server
// 2000 files they are the table's object id and the index id, which give
// the unit id of an upgraded database by the same rule.

#include <cstdint>
#include <span>
#include <string>

#include "storage/PagePointer.h"

namespace pw {

namespace header {
constexpr size_t kVersion = 0;
constexpr size_t kPageType = 1;
constexpr size_t kTypeFlagBits = 2;
constexpr size_t kLevel = 3;
constexpr size_t kFlagBits = 4;
constexpr size_t kIndexId = 6;
constexpr size_t kPreviousPage = 8;
constexpr size_t kMinimumRecordLength = 14;
constexpr size_t kNextPage = 16;
constexpr size_t kSlotCount = 22;
constexpr size_t kObjectId = 24;
constexpr size_t kFreeCount = 28;
constexpr size_t kFreeDataOffset = 30;
constexpr size_t kThisPage = 32;
constexpr size_t kThisFile = 36;
constexpr size_t kReservedCount = 38;
constexpr size_t kLsn = 40;
constexpr size_t kTransactionReservedCount = 50;
constexpr size_t kTransactionId = 52;
constexpr size_t kGhostRecordCount = 58;
constexpr size_t kTornBits = 60;
constexpr uint16_t kTornPageProtection = 0x0100;
constexpr uint16_t kPageChecksum = 0x0200;
constexpr uint8_t kHasCompressionInfo = 0x80;
}  // namespace header

enum PageType : int32_t {
    kDataPage = 1,
    kIndexPage = 2,
    kTextMixPage = 3,
    kTextTreePage = 4,
    kSortPage = 7,
    kGamPage = 8,
    kSgamPage = 9,
    kIamPage = 10,
    kPfsPage = 11,
    kBootPage = 13,
    kFileHeaderPage = 15,
    kDiffMapPage = 16,
    kMlMapPage = 17,
};

// The allocation unit id of a page header's (object id, index id) pair.
constexpr uint64_t allocationUnitIdOf(int32_t objectId, uint16_t indexId) {
    return (uint64_t(indexId) << 48) | (uint64_t(uint32_t(objectId)) << 16);
}

class PageHeader {
public:
    PageHeader() = default;
    // Parses the header and, when torn-page protection is on, restores the
    // two saved low bits of the last byte of sectors 1..15 in `page`.
    // Accepts any bytes; a buffer shorter than a page is read as far as it goes.
    explicit PageHeader(std::span<uint8_t> page);
    // Parses without touching the buffer (no torn-page repair).
    static PageHeader parse(Bytes page);

    uint16_t freeCount = 0;
    uint16_t freeDataOffset = 0;
    uint16_t flagBits = 0;
    uint32_t lsnFile = 0;
    uint32_t lsnOffset = 0;
    int16_t lsnSlot = 0;
    int32_t objectId = 0;
    int32_t pageType = 0;
    uint16_t minimumRecordLength = 0;
    uint16_t indexId = 0;
    uint8_t typeFlagBits = 0;
    int16_t slotCount = 0;
    uint32_t transactionIdLow = 0;
    int16_t transactionIdHigh = 0;
    uint16_t transactionReservedCount = 0;
    uint16_t reservedCount = 0;
    uint8_t level = 0;
    uint8_t headerVersion = 0;
    uint16_t ghostRecordCount = 0;
    uint32_t tornBits = 0;  // the checksum when hasChecksum()
    PagePointer nextPage;
    PagePointer previousPage;
    PagePointer thisPage;

    bool tornPageProtected() const { return (flagBits & header::kTornPageProtection) != 0; }
    bool hasChecksum() const { return (flagBits & header::kPageChecksum) != 0; }
    uint64_t allocationUnitId() const { return allocationUnitIdOf(objectId, indexId); }

    // "( %d : %d : %d )"
    std::string lsnText() const;
    // "( %d : %d )": the 16-bit part first, then the 32-bit part.
    std::string transactionText() const;
};

// Restores torn-page bits in place; exposed for the fixture writer's tests.
void repairTornPage(std::span<uint8_t> page, uint32_t tornBits);

// The checksum of a whole page as the server computes it: per 512-byte
// sector the XOR of its 32-bit words (the checksum field itself left out),
// rotated left by 15 - sector, all XORed together. `page` must hold at
// least kPageSize bytes; fewer give 0.
uint32_t computePageChecksum(Bytes page);

}  // namespace pw
