#pragma once
// A page whose records are reached through its slot array (data, index,
// large-value and catalog pages), read in place. The slot array grows down
// from the end of the page: slot j is the u16 at page offset 8190 - 2j.
//
// The slot array is trusted only as far as it is plausible:
// - a slot count that cannot fit (negative, an array that would run into
//   the page header or below the free-data offset into the records, or one
//   that leaves less room than the header's free count) makes the array
//   unusable; the caller then scans the page body instead, up to the
//   free-data offset;
// - an entry 0 is an empty slot (its record was removed);
// - an entry that points into the header, into the free space (at or past
//   the free-data offset when that offset is plausible) or into the slot
//   array, or repeats an earlier entry, is rejected.

#include <cstdint>
#include <span>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/PageGeometry.h"
#include "storage/PageHeader.h"

namespace pw {

enum class SlotStatus : uint8_t { Record, Empty, Rejected };

class SlottedPage {
public:
    static constexpr size_t kFirstRecordOffset = kPageHeaderSize;

    // `page` holds the page's bytes (torn-page repaired by the caller); it
    // must stay alive as long as the view. Fewer than kPageSize bytes give
    // a page without slots.
    static SlottedPage parse(Bytes page);

    const PageHeader& header() const { return header_; }
    Bytes bytes() const { return page_; }

    // Whether the header's slot count describes a slot array that fits.
    bool slotArrayUsable() const { return usable_; }
    // Slots examined: the header's count when usable, else 0.
    size_t slotCount() const { return slotCount_; }
    uint16_t slotOffset(size_t slot) const;
    SlotStatus slotStatus(size_t slot) const;
    // The bytes from the record of `slot` to the end of the record area
    // (empty unless the slot's status is Record).
    Bytes recordBytes(size_t slot) const;
    // Bytes from `offset` to the end of the record area.
    Bytes bytesFrom(size_t offset) const;
    // End of the area records may occupy: the free-data offset when it is
    // plausible, else the start of the slot array (the end of the page
    // when the slot array is unusable).
    size_t recordAreaEnd() const { return recordAreaEnd_; }

private:
    Bytes page_;
    PageHeader header_;
    size_t slotCount_ = 0;
    size_t recordAreaEnd_ = kFirstRecordOffset;
    bool usable_ = false;
    // Slots whose entry repeats an earlier one (empty on sound pages).
    std::vector<uint16_t> repeatedSlots_;
};

}  // namespace pw
