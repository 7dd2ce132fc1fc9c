#pragma once
// Reads whole pages out of a page source for the layers above: repairs
// torn-page protection, verifies the page checksum where the page has one
// and records what it finds in a damage tally. Any number of threads may
// read through one store.

#include <array>
#include <cstdint>

#include "storage/DamageTally.h"
#include "storage/PageHeader.h"
#include "storage/PageSource.h"

namespace pw {

struct alignas(64) PageBuffer {
    std::array<uint8_t, kPageSize> bytes{};
    Bytes view() const { return Bytes(bytes.data(), bytes.size()); }
    std::span<uint8_t, kPageSize> span() { return std::span<uint8_t, kPageSize>(bytes); }
};

enum class PageCheck : uint8_t {
    None,      // neither torn-page protection nor a checksum
    Repaired,  // torn-page bits restored, every sector of one write
    Torn,      // torn-page protection found sectors of different writes
    ChecksumOk,
    ChecksumMismatch,
};

struct PageRead {
    PageReadStatus status = PageReadStatus::Absent;
    PageCheck check = PageCheck::None;
    bool ok() const { return status == PageReadStatus::Ok; }
};

class PageStore {
public:
    // `source` must outlive the store. `damage` (optional) receives
    // unreadable pages, torn pages and checksum mismatches as they are met.
    explicit PageStore(const PageSource& source, DamageTally* damage = nullptr) : source_(source), damage_(damage) {}

    const PageSource& source() const { return source_; }
    DamageTally* damage() const { return damage_; }
    // Where later reads report (a store owned by one thread, whose damage
    // is gathered page by page).
    void setDamage(DamageTally* damage) { damage_ = damage; }

    // Reads the page into `out` and repairs it. Page numbers below 0 are
    // refused; page 0 only when `allowPageZero`.
    PageRead read(PagePointer page, PageBuffer& out, bool allowPageZero = false) const;
    // As read(), recording nothing: for a list that may hold pages of
    // others (the extents of a unit hold pages not yet used, or left over),
    // whose damage is recorded with recordDamage once the header shows the
    // page is one of those wanted.
    PageRead readUnrecorded(PagePointer page, PageBuffer& out, bool allowPageZero = false) const;
    void recordDamage(PagePointer page, const PageRead& read) const;

    // The page count of file `fileId` (0 when the source has no such file).
    uint64_t pageCount(int16_t fileId) const;
    // Whether `page` lies inside its file: 0 < page number < page count.
    bool contains(PagePointer page) const;

private:
    const PageSource& source_;
    DamageTally* damage_;
};

// Restores torn-page bits and verifies the checksum of a page read as is.
PageCheck checkPage(std::span<uint8_t, kPageSize> page);

}  // namespace pw
