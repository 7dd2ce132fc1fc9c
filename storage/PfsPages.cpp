#include "storage/PfsPages.h"

namespace pw {
namespace {

constexpr uint8_t kAllocated = 0x40;
constexpr size_t kPfsBytesOffset = 100;  // the record at 96, its 4-byte header

uint64_t pageKey(PagePointer page) {
    return (uint64_t(uint16_t(page.fileNumber)) << 32) | uint64_t(uint32_t(page.pageNumber));
}

}  // namespace

PagePointer pfsPageOf(PagePointer page) {
    const uint32_t number = uint32_t(page.pageNumber);
    const uint32_t interval = number / kPagesPerPfsPage;
    return PagePointer{page.fileNumber, int32_t(interval == 0 ? 1 : interval * kPagesPerPfsPage)};
}

std::optional<bool> PageAllocationStates::isAllocated(PagePointer page) {
    if (page.pageNumber < 0) return std::nullopt;
    const PagePointer pfs = pfsPageOf(page);
    auto found = pages_.find(pageKey(pfs));
    if (found == pages_.end()) {
        std::vector<uint8_t> bytes;
        PageBuffer buffer;
        const PageRead read = store_.read(pfs, buffer);
        // A PFS page that failed its check says nothing: its bytes may call
        // pages of a table free.
        if (read.ok() && read.check != PageCheck::Torn && read.check != PageCheck::ChecksumMismatch) {
            // The record's fixed data is longer than an ordinary record may
            // be, so the bytes are taken at their fixed place.
            // A PFS page keeps its bytes in its one record: a page of the
            // PFS type without a record holds no allocation states.
            const PageHeader header = PageHeader::parse(buffer.view());
            if (header.pageType == kPfsPage && header.slotCount >= 1) {
                Bytes fixed = sliceClamped(buffer.view(), kPfsBytesOffset, kPagesPerPfsPage);
                bytes.assign(fixed.begin(), fixed.end());
            }
        }
        found = pages_.emplace(pageKey(pfs), std::move(bytes)).first;
    }
    const std::vector<uint8_t>& bytes = found->second;
    const uint32_t index = uint32_t(page.pageNumber) % kPagesPerPfsPage;
    if (index >= bytes.size()) return std::nullopt;
    return (bytes[index] & kAllocated) != 0;
}

}  // namespace pw
