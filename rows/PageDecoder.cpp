#include "rows/PageDecoder.h"

#include <algorithm>

#include "storage/PageBodyScan.h"
#include "storage/PageCompressionInfo.h"
#include "storage/RecordView.h"

namespace pw {
namespace {

constexpr size_t kRecordHeaderSize = 4;

std::string pageText(PagePointer page) {
    return std::to_string(page.fileNumber) + ":" + std::to_string(page.pageNumber);
}

RecordKind kindOf(Bytes record) { return record.empty() ? RecordKind::Primary : RecordKind((record[0] >> 1) & 7); }

// The end of the fixed part (from the record start) the layout implies;
// 0 when the layout does not place its fixed columns.
size_t fixedEndOf(const TablePlan& plan) {
    size_t end = 0;
    for (const ColumnPlan& column : plan.columns) {
        if (column.storage != ColumnStorage::Fixed && column.storage != ColumnStorage::Bit) continue;
        if (!column.placed || column.placementOffset < int32_t(kRecordHeaderSize)) return 0;
        end = std::max(end, size_t(column.placementOffset) + column.width);
    }
    return end;
}

}  // namespace

uint64_t recordKeyOf(PagePointer page, int32_t slot) {
    return (uint64_t(uint16_t(page.fileNumber)) << 48) | (uint64_t(uint32_t(page.pageNumber)) << 16) |
           uint64_t(uint16_t(slot));
}

bool pageBelongsToTable(const TablePagePlan& plan, PagePointer page, const PageHeader& header, bool countForeign,
                        DamageTally* damage) {
    if (header.pageType != kDataPage) return false;
    // Nobody's pages: one that names another place is no page of the unit,
    // and nothing is counted.
    if (plan.orphan)
        return plan.ownsPage(header.objectId, header.indexId) && header.thisPage.pageNumber == page.pageNumber;
    if (!plan.ownsPage(header.objectId, header.indexId)) {
        if (countForeign && damage)
            damage->add(DamageKind::PageForeign, page, -1,
                        "its header names allocation unit " + std::to_string(header.allocationUnitId()) + " (object " +
                            std::to_string(header.objectId) + ", index " + std::to_string(header.indexId) + ")");
        return false;
    }
    if (header.thisPage.pageNumber != page.pageNumber) {
        // A page of the table's unit that names another page of the same
        // file was written there (pages swapped, a copy gone astray): its
        // records are the table's wherever it lies. One that names no page
        // is no page of the table.
        const bool namesPage = header.thisPage.pageNumber > 0 && header.thisPage.fileNumber == page.fileNumber;
        if (damage)
            damage->add(DamageKind::PageMisplaced, page, -1,
                        "its header says page " + std::to_string(header.thisPage.pageNumber) +
                            (namesPage ? "; its records are read where it lies" : ""));
        return namesPage;
    }
    return true;
}

PageDecoder::PageDecoder(const TablePlan& plan, const TablePagePlan& pagePlan, const TableReadOptions& options,
                         const PageSource& source)
    : plan_(plan),
      pagePlan_(pagePlan),
      options_(options),
      store_(source),
      largeValues_(&store_),
      decoder_(plan_, options.decode, &largeValues_),
      expectedFixedEnd_(fixedEndOf(plan)) {}

bool PageDecoder::plausibleForTable(Bytes record) const {
    size_t length = 0;
    if (!plausibleDataRecord(record, length)) return false;
    RecordView view = RecordView::parse(record);
    const size_t columns = view.columnCount();
    if (columns != plan_.storedColumnCount && columns != plan_.maximumRecordColumns) return false;
    if (expectedFixedEnd_ != 0 && size_t(view.fixedLengthField()) + kRecordHeaderSize != expectedFixedEnd_)
        return false;
    return true;
}

void PageDecoder::decodeRecord(Bytes record, const RowOrigin& origin, RowBatch& rows) {
    if (!decoder_.decode(record, origin, rows, damage_)) recordFailed_ = true;
}

void PageDecoder::markSuspect(RowBatch& rows, size_t firstRow) {
    if (rows.size() <= firstRow) return;
    rows.setStateFrom(firstRow, RowState::Suspect);
    if (damage_) damage_->addSuspectRows(rows.size() - firstRow);
}

void PageDecoder::carve(PagePointer page, const SlottedPage& slotted, RowBatch& rows, bool slotArrayLost) {
    // Offsets the slot array already gave; a carved record is one the slot
    // array does not reach.
    knownOffsets_.clear();
    if (!slotArrayLost)
        for (size_t slot = 0; slot < slotted.slotCount(); ++slot) knownOffsets_.push_back(slotted.slotOffset(slot));
    std::sort(knownOffsets_.begin(), knownOffsets_.end());
    scanPageBody(slotted, [&](uint16_t offset, Bytes record) {
        if (std::binary_search(knownOffsets_.begin(), knownOffsets_.end(), offset)) return true;
        if (!plausibleForTable(record)) return true;
        const RecordKind kind = kindOf(record);
        if (slotArrayLost && kind == RecordKind::GhostData && !options_.includeGhosts) return true;
        RowOrigin origin;
        origin.page = page;
        origin.offset = offset;
        origin.state = RowState::Carved;
        decoder_.decode(record, origin, rows, damage_);
        return true;
    });
}

bool PageDecoder::followStub(PagePointer page, int32_t slot, RowId target, RowBatch& rows, PageNotes& notes) {
    auto unresolved = [&](const std::string& why) {
        if (damage_) damage_->add(DamageKind::ForwardingUnresolved, page, slot, why);
        return false;
    };
    if (target.page.pageNumber <= 0 || target.slot < 0 || !store_.contains(target.page))
        return unresolved("it points at " + pageText(target.page) + " slot " + std::to_string(target.slot));
    const PageRead targetRead = store_.read(target.page, stubBuffer_);
    if (!targetRead.ok()) return unresolved("page " + pageText(target.page) + " could not be read");
    SlottedPage targetPage = SlottedPage::parse(stubBuffer_.view());
    if (!pageBelongsToTable(pagePlan_, target.page, targetPage.header(), false, damage_))
        return unresolved("page " + pageText(target.page) + " is not one of the table's");
    Bytes record = targetPage.recordBytes(size_t(target.slot));
    const RecordKind kind = kindOf(record);
    if (record.empty() || (kind != RecordKind::Forwarded && kind != RecordKind::Primary))
        return unresolved("no moved record at " + pageText(target.page) + " slot " + std::to_string(target.slot));
    PageCompressionInfo compression =
        parsePageCompressionInfo(targetPage.bytes(), targetPage.header(), plan_.legacyCatalog);
    decoder_.setPage(&compression);
    RowOrigin origin;
    origin.page = target.page;
    origin.slot = target.slot;
    origin.offset = targetPage.slotOffset(size_t(target.slot));
    origin.state = RowState::Forwarded;
    origin.stubPage = page;
    origin.stubSlot = slot;
    const size_t firstRow = rows.size();
    const bool decoded = decoder_.decode(record, origin, rows, damage_);
    if (targetRead.check == PageCheck::Torn || targetRead.check == PageCheck::ChecksumMismatch)
        markSuspect(rows, firstRow);
    notes.forwardedReached.push_back(recordKeyOf(target.page, target.slot));
    return decoded;
}

void PageDecoder::decodeSlots(PagePointer page, const SlottedPage& slotted, RowBatch& rows, PageNotes& notes,
                              bool released, bool foreign) {
    PageCompressionInfo compression = parsePageCompressionInfo(slotted.bytes(), slotted.header(), plan_.legacyCatalog);
    bool pageSet = false;
    for (size_t slot = 0; slot < slotted.slotCount(); ++slot) {
        const SlotStatus status = slotted.slotStatus(slot);
        if (status == SlotStatus::Empty) continue;
        if (status == SlotStatus::Rejected) {
            recordFailed_ = true;
            if (damage_)
                damage_->add(DamageKind::SlotRejected, page, int32_t(slot),
                             "offset " + std::to_string(slotted.slotOffset(slot)) + " lies outside the records");
            continue;
        }
        Bytes record = slotted.recordBytes(slot);
        RowOrigin origin;
        origin.page = page;
        origin.slot = int32_t(slot);
        origin.offset = slotted.slotOffset(slot);
        const RecordKind kind = kindOf(record);
        if (released) {
            // A page the table let go of: what it still holds was deleted.
            if ((kind == RecordKind::Primary || kind == RecordKind::GhostData || kind == RecordKind::Forwarded) &&
                (!foreign || plausibleForTable(record))) {
                origin.state = RowState::Carved;
                if (!pageSet) decoder_.setPage(&compression);
                pageSet = true;
                decodeRecord(record, origin, rows);
            }
            continue;
        }
        switch (kind) {
            case RecordKind::Primary:
                // A stub's target page replaces the page's compression
                // information; it is set again after one.
                if (!pageSet) decoder_.setPage(&compression);
                pageSet = true;
                decodeRecord(record, origin, rows);
                break;
            case RecordKind::GhostData:
                if (!options_.includeGhosts) break;
                origin.state = RowState::Ghost;
                if (!pageSet) decoder_.setPage(&compression);
                pageSet = true;
                decodeRecord(record, origin, rows);
                break;
            case RecordKind::ForwardingStub:
                followStub(page, int32_t(slot), RecordView::parse(record).forwardingTarget(), rows, notes);
                pageSet = false;
                break;
            case RecordKind::Forwarded:
                // Read through its stub; remembered in case the stub is lost.
                notes.forwardedSeen.push_back(recordKeyOf(page, int32_t(slot)));
                break;
            case RecordKind::GhostIndex:
            case RecordKind::GhostVersion: break;  // no row of the table's data
            default:
                recordFailed_ = true;
                if (damage_)
                    damage_->add(DamageKind::RecordRejected, page, int32_t(slot),
                                 "an index or large-value record on a data page");
                break;
        }
    }
}

void PageDecoder::decodeOrphanSlots(PagePointer page, const SlottedPage& slotted, RowBatch& rows) {
    const PageCompressionInfo compression =
        parsePageCompressionInfo(slotted.bytes(), slotted.header(), plan_.legacyCatalog);
    decoder_.setPage(&compression);
    for (size_t slot = 0; slot < slotted.slotCount(); ++slot) {
        if (slotted.slotStatus(slot) != SlotStatus::Record) continue;
        const Bytes bytes = slotted.recordBytes(slot);
        RecordView record = RecordView::parse(bytes, &variables_);
        if (!record.valid()) continue;
        const bool ghost = record.kind() == RecordKind::GhostData;
        // A moved record is read where it lies: no stub of a table leads to it.
        const bool data = record.kind() == RecordKind::Primary || record.kind() == RecordKind::Forwarded;
        if (!data && !(ghost && options_.includeGhosts)) continue;
        RowOrigin origin;
        origin.page = page;
        origin.slot = int32_t(slot);
        origin.offset = slotted.slotOffset(slot);
        origin.state = ghost ? RowState::Ghost : RowState::Orphan;
        if (!pagePlan_.rawRecords) {
            // Nobody's records: what cannot be decoded is no table's damage.
            decoder_.decode(bytes, origin, rows, nullptr);
            continue;
        }
        Value* values = rows.beginRow(origin);
        values[0] = Value::makeBinary(rows.arena().copy(asChars(record.fixedData())));
        for (size_t k = 0; k < variables_.size() && k + 1 < rows.columnCount(); ++k)
            if (variables_[k].present)
                values[k + 1] = Value::makeBinary(rows.arena().copy(asChars(variables_[k].bytes)));
    }
}

void PageDecoder::decodePage(PagePointer page, const PageBuffer& buffer, RowBatch& rows, PageNotes& notes,
                             DamageTally* damage, DamageTally* storeDamage, bool released, bool suspect, bool foreign) {
    damage_ = damage;
    recordFailed_ = false;
    store_.setDamage(storeDamage);
    const size_t firstRow = rows.size();
    SlottedPage slotted = SlottedPage::parse(buffer.view());
    if (pagePlan_.orphan) {
        // The slot array's records alone, none of them suspect: nobody's
        // pages are not checked as a table's.
        decodeOrphanSlots(page, slotted, rows);
        decoder_.setPage(nullptr);
        return;
    }
    if (slotted.slotArrayUsable()) {
        decodeSlots(page, slotted, rows, notes, released, foreign);
        if (options_.carveDeleted) carve(page, slotted, rows, false);
    } else {
        if (damage_)
            damage_->add(DamageKind::SlotArrayUnusable, page, -1,
                         "slot count " + std::to_string(slotted.header().slotCount) + "; the page body was scanned");
        PageCompressionInfo none;
        decoder_.setPage(&none);
        carve(page, slotted, rows, true);
    }
    decoder_.setPage(nullptr);
    // Rows of a page that failed its check, or beside a record that could
    // not be decoded, may hold bytes no record wrote.
    if (suspect || recordFailed_) markSuspect(rows, firstRow);
}

void PageDecoder::decodeMovedRecord(PagePointer page, int32_t slot, const PageBuffer& buffer, RowBatch& rows,
                                    DamageTally* damage, DamageTally* storeDamage, bool suspect) {
    damage_ = damage;
    store_.setDamage(storeDamage);
    SlottedPage slotted = SlottedPage::parse(buffer.view());
    RowOrigin origin;
    origin.page = page;
    origin.slot = slot;
    origin.offset = slotted.slotOffset(size_t(slot));
    origin.state = RowState::Forwarded;
    PageCompressionInfo compression = parsePageCompressionInfo(slotted.bytes(), slotted.header(), plan_.legacyCatalog);
    decoder_.setPage(&compression);
    if (damage_) damage_->add(DamageKind::ForwardingUnresolved, page, slot, "a moved record whose stub was not found");
    const size_t firstRow = rows.size();
    decoder_.decode(slotted.recordBytes(size_t(slot)), origin, rows, damage_);
    decoder_.setPage(nullptr);
    if (suspect) markSuspect(rows, firstRow);
}

}  // namespace pw
