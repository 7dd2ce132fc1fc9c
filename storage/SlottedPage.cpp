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
    const size_t freeData = view.header_.freeDataOffset;
    // Without a usable slot array the records are looked for in the page
    // body, up to the free-data offset when it lies past the header.
    view.recordAreaEnd_ = freeData > kFirstRecordOffset && freeData <= kPageSize ? freeData : kPageSize;
    if (count < 0 || 2 * size_t(count) > kPageSize - kFirstRecordOffset) return view;
    const size_t arrayStart = kPageSize - 2 * size_t(count);
    // A slot array reaching down into the records cannot be: the count is
    // damaged (the free-data offset agrees with the records).
    if (freeData >= kFirstRecordOffset && freeData <= kPageSize && arrayStart < freeData) return view;
    // The free count covers the space between the records and the slot
    // array plus the holes inside the records, so it never exceeds the
    // bytes between the header and the array: a count that leaves less
    // room than the page says is free is damaged.
    if (size_t(view.header_.freeCount) > arrayStart - kFirstRecordOffset) return view;
    view.slotCount_ = size_t(count);
    view.usable_ = true;
    // The free-data offset bounds the records when it lies between the
    // header and the slot array, and when the slots agree with it: a
    // header whose offset would put most records past it is the damaged
    // part, not the slots.
    bool freeDataPlausible = freeData >= kFirstRecordOffset && freeData <= arrayStart;
    if (freeDataPlausible) {
        size_t inside = 0, beyond = 0;
        for (size_t slot = 0; slot < view.slotCount_; ++slot) {
            const uint16_t offset = view.slotOffset(slot);
            if (offset < kFirstRecordOffset || offset >= arrayStart) continue;
            (offset < freeData ? inside : beyond) += 1;
        }
        if (beyond > inside) freeDataPlausible = false;
    }
    view.recordAreaEnd_ = freeDataPlausible ? freeData : arrayStart;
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
    if (!repeatedSlots_.empty() && std::binary_search(repeatedSlots_.begin(), repeatedSlots_.end(), uint16_t(slot)))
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

}  // namespace pw
