#include "storage/SlottedPage.h"

#include <algorithm>
#include <bitset>

namespace pw {

SlottedPage SlottedPage::parse(Bytes page) {
    SlottedPage view;
    view.page_ = page;
    if (page.size() < kPageSize) return view;
    view.header_ = PageHeader::parse(page);
    const int32_t count = view.header_.slotCount;
    const size_t arrayStart = count >= 0 ? kPageSize - 2 * size_t(count) : 0;
    const size_t freeData = view.header_.freeDataOffset;
    if (count < 0 || 2 * size_t(count) > kPageSize - kFirstRecordOffset) {
        // No usable slot array: the records a body scan looks for lie up to
        // the free-data offset when it is plausible, else up to the page end.
        view.recordAreaEnd_ = freeData >= kFirstRecordOffset && freeData <= kPageSize ? freeData : kPageSize;
        return view;
    }
    // The free-data offset bounds the records when it lies between the
    // header and the slot array; otherwise the slot array does.
    const bool freeDataPlausible = freeData >= kFirstRecordOffset && freeData <= arrayStart;
    view.recordAreaEnd_ = freeDataPlausible ? freeData : arrayStart;
    view.slotCount_ = size_t(count);
    view.usable_ = true;
    // A record belongs to one slot: an entry that repeats an earlier one is damage.
    std::bitset<kPageSize> seen;
    for (size_t slot = 0; slot < view.slotCount_; ++slot) {
        const uint16_t offset = view.slotOffset(slot);
        if (offset == 0 || offset >= kPageSize) continue;
        if (seen.test(offset)) view.repeatedSlots_.push_back(uint16_t(slot));
        seen.set(offset);
    }
    return view;
}

uint16_t SlottedPage::slotOffset(size_t slot) const {
    if (slot >= slotCount_) return 0;
    return readU16(page_, kPageSize - 2 - 2 * slot);
}

SlotStatus SlottedPage::slotStatus(size_t slot) const {
    if (slot >= slotCount_) return SlotStatus::Rejected;
    const uint16_t offset = slotOffset(slot);
    if (offset == 0) return SlotStatus::Empty;
    if (offset < kFirstRecordOffset || offset >= recordAreaEnd_) return SlotStatus::Rejected;
    if (!repeatedSlots_.empty() &&
        std::binary_search(repeatedSlots_.begin(), repeatedSlots_.end(), uint16_t(slot)))
        return SlotStatus::Rejected;
    return SlotStatus::Record;
}

Bytes SlottedPage::recordBytes(size_t slot) const {
    if (slotStatus(slot) != SlotStatus::Record) return {};
    return bytesFrom(slotOffset(slot));
}

Bytes SlottedPage::bytesFrom(size_t offset) const {
    if (offset >= recordAreaEnd_ || recordAreaEnd_ > page_.size()) return {};
    return page_.subspan(offset, recordAreaEnd_ - offset);
}

size_t SlottedPage::rejectedSlotCount() const {
    size_t rejected = 0;
    for (size_t slot = 0; slot < slotCount_; ++slot)
        if (slotStatus(slot) == SlotStatus::Rejected) ++rejected;
    return rejected;
}

}  // namespace pw
