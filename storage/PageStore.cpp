#include "storage/PageStore.h"

namespace pw {
namespace {

// Torn-page protection stamps the low two bits of the last byte of every
// sector with one pattern (kept in bits 0-1 of the torn bits field) and
// saves the bits it overwrote; sectors that carry another pattern were
// written at another time.
bool sectorsAgree(Bytes page, uint32_t tornBits) {
    const uint8_t pattern = uint8_t(tornBits & 3u);
    for (size_t sector = 1; sector < kPageSize / kSectorSize; ++sector) {
        const size_t last = sector * kSectorSize + kSectorSize - 1;
        if ((page[last] & 3u) != pattern) return false;
    }
    return true;
}

}  // namespace

PageCheck checkPage(std::span<uint8_t, kPageSize> page) {
    const PageHeader header = PageHeader::parse(Bytes(page.data(), page.size()));
    if (header.tornPageProtected()) {
        const bool agree = sectorsAgree(Bytes(page.data(), page.size()), header.tornBits);
        repairTornPage(page, header.tornBits);
        return agree ? PageCheck::Repaired : PageCheck::Torn;
    }
    if (header.hasChecksum()) {
        return computePageChecksum(Bytes(page.data(), page.size())) == header.tornBits ? PageCheck::ChecksumOk
                                                                                       : PageCheck::ChecksumMismatch;
    }
    return PageCheck::None;
}

PageRead PageStore::readUnrecorded(PagePointer page, PageBuffer& out, bool allowPageZero) const {
    PageRead result;
    if (page.pageNumber < 0 || (page.pageNumber == 0 && !allowPageZero)) return result;
    result.status = source_.readPage(page, out.span());
    if (result.status == PageReadStatus::Ok) result.check = checkPage(out.span());
    return result;
}

void PageStore::recordDamage(PagePointer page, const PageRead& read) const {
    if (!damage_) return;
    if (read.status == PageReadStatus::Unreadable)
        damage_->add(DamageKind::PageUnreadable, page, -1, "the page could not be read");
    else if (read.check == PageCheck::Torn) damage_->add(DamageKind::TornPage, page, -1, "sectors of different writes");
    else if (read.check == PageCheck::ChecksumMismatch)
        damage_->add(DamageKind::ChecksumMismatch, page, -1, "stored checksum differs; page read anyway");
}

PageRead PageStore::read(PagePointer page, PageBuffer& out, bool allowPageZero) const {
    PageRead result = readUnrecorded(page, out, allowPageZero);
    recordDamage(page, result);
    return result;
}

uint64_t PageStore::pageCount(int16_t fileId) const { return source_.filePageCount(fileId); }

bool PageStore::contains(PagePointer page) const {
    return page.pageNumber > 0 && uint64_t(page.pageNumber) < pageCount(page.fileNumber);
}

}  // namespace pw
