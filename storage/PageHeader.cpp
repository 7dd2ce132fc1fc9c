#include "storage/PageHeader.h"

#include <cstdio>

#include "storage/PageGeometry.h"

namespace pw {

PageHeader::PageHeader(std::span<uint8_t> page) {
    *this = parse(Bytes(page.data(), page.size()));
    if (tornPageProtected()) repairTornPage(page, tornBits);
}

PageHeader PageHeader::parse(Bytes page) {
    using namespace header;
    PageHeader h;
    h.headerVersion = readU8(page, kVersion);
    h.pageType = readU8(page, kPageType);
    h.typeFlagBits = readU8(page, kTypeFlagBits);
    h.level = readU8(page, kLevel);
    h.flagBits = readU16(page, kFlagBits);
    h.indexId = readU16(page, kIndexId);
    h.previousPage = PagePointer::parse(page, kPreviousPage);
    h.minimumRecordLength = readU16(page, kMinimumRecordLength);
    h.nextPage = PagePointer::parse(page, kNextPage);
    h.slotCount = readI16(page, kSlotCount);
    h.objectId = readI32(page, kObjectId);
    h.freeCount = readU16(page, kFreeCount);
    h.freeDataOffset = readU16(page, kFreeDataOffset);
    h.thisPage = PagePointer::parse(page, kThisPage);
    h.reservedCount = readU16(page, kReservedCount);
    h.lsnFile = readU32(page, kLsn);
    h.lsnOffset = readU32(page, kLsn + 4);
    h.lsnSlot = readI16(page, kLsn + 8);
    h.transactionReservedCount = readU16(page, kTransactionReservedCount);
    h.transactionIdLow = readU32(page, kTransactionId);
    h.transactionIdHigh = readI16(page, kTransactionId + 4);
    h.ghostRecordCount = readU16(page, kGhostRecordCount);
    h.tornBits = readU32(page, kTornBits);
    return h;
}

std::string PageHeader::lsnText() const {
    char text[64];
    std::snprintf(text, sizeof text, "( %d : %d : %d )", int32_t(lsnFile), int32_t(lsnOffset), int(lsnSlot));
    return text;
}

std::string PageHeader::transactionText() const {
    char text[64];
    std::snprintf(text, sizeof text, "( %d : %d )", int(transactionIdHigh), int32_t(transactionIdLow));
    return text;
}

void repairTornPage(std::span<uint8_t> page, uint32_t tornBits) {
    for (size_t sector = 1; sector < 16; ++sector) {
        size_t last = sector * kSectorSize + kSectorSize - 1;
        if (last >= page.size()) break;
        uint8_t saved = uint8_t((tornBits >> (2 * sector)) & 3u);
        page[last] = uint8_t((page[last] & 0xFC) | saved);
    }
}

uint32_t computePageChecksum(Bytes page) {
    if (page.size() < kPageSize) return 0;
    constexpr size_t kWordsPerSector = kSectorSize / 4;
    constexpr size_t kChecksumWord = header::kTornBits / 4;
    uint32_t checksum = 0;
    for (size_t sector = 0; sector < kPageSize / kSectorSize; ++sector) {
        uint32_t overall = 0;
        for (size_t word = 0; word < kWordsPerSector; ++word) {
            if (sector == 0 && word == kChecksumWord) continue;
            overall ^= readU32(page, (sector * kWordsPerSector + word) * 4);
        }
        const unsigned shift = unsigned(15 - sector);
        checksum ^= shift == 0 ? overall : (overall << shift) | (overall >> (32 - shift));
    }
    return checksum;
}

}  // namespace pw
