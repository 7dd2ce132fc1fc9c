#include "values/TableReader.h"

#include <algorithm>

#include "catalog/Database.h"
#include "storage/PageBodyScan.h"
#include "storage/PageCompressionInfo.h"
#include "storage/PfsPages.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"

namespace pw {
namespace {

constexpr size_t kRecordHeaderSize = 4;

uint64_t pageKey(PagePointer page) {
    return (uint64_t(uint16_t(page.fileNumber)) << 32) | uint64_t(uint32_t(page.pageNumber));
}

uint64_t recordKey(PagePointer page, int32_t slot) {
    return (uint64_t(uint16_t(page.fileNumber)) << 48) | (uint64_t(uint32_t(page.pageNumber)) << 16) |
           uint64_t(uint16_t(slot));
}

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

TableReader::TableReader(const Database& database, const PageStore& store, const TableSelection& selection,
                         const TextDecoding& text, TableReadOptions options, StopSignal stop, DamageTally* damage)
    : database_(database),
      store_(store),
      selection_(selection),
      options_(options),
      stop_(stop),
      damage_(damage),
      plan_(makeTablePlan(selection.layout, text)),
      largeValues_(&store),
      decoder_(plan_, options.decode, &largeValues_) {
    pagePlan_ = planTablePages(database_, store_, selection_, options_.advancedMode, stop_, damage_);
    expectedFixedEnd_ = fixedEndOf(plan_);
}

TableReader::~TableReader() = default;

bool TableReader::pageBelongs(PagePointer page, const PageHeader& header, bool countForeign) {
    if (header.pageType != kDataPage) return false;
    if (!pagePlan_.ownsPage(header.objectId, header.indexId)) {
        if (countForeign && damage_)
            damage_->add(DamageKind::PageForeign, page, -1,
                         "its header names allocation unit " + std::to_string(header.allocationUnitId()) + " (object " +
                             std::to_string(header.objectId) + ", index " + std::to_string(header.indexId) + ")");
        return false;
    }
    if (header.thisPage.pageNumber != page.pageNumber) {
        if (damage_)
            damage_->add(DamageKind::PageMisplaced, page, -1,
                         "its header says page " + std::to_string(header.thisPage.pageNumber));
        return false;
    }
    return true;
}

bool TableReader::plausibleForTable(Bytes record) const {
    size_t length = 0;
    if (!plausibleDataRecord(record, length)) return false;
    RecordView view = RecordView::parse(record);
    const size_t columns = view.columnCount();
    if (columns != plan_.storedColumnCount && columns != plan_.maximumRecordColumns) return false;
    if (expectedFixedEnd_ != 0 && size_t(view.fixedLengthField()) + kRecordHeaderSize != expectedFixedEnd_)
        return false;
    return true;
}

void TableReader::carve(PagePointer page, const SlottedPage& slotted, RowBatch& rows, bool slotArrayLost) {
    // Offsets the slot array already gave; a carved record is one the slot
    // array does not reach.
    std::vector<uint16_t> known;
    if (!slotArrayLost)
        for (size_t slot = 0; slot < slotted.slotCount(); ++slot) known.push_back(slotted.slotOffset(slot));
    std::sort(known.begin(), known.end());
    scanPageBody(slotted, [&](uint16_t offset, Bytes record) {
        if (std::binary_search(known.begin(), known.end(), offset)) return true;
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

bool TableReader::followStub(PagePointer page, int32_t slot, RowId target, RowBatch& rows) {
    auto unresolved = [&](const std::string& why) {
        if (damage_) damage_->add(DamageKind::ForwardingUnresolved, page, slot, why);
        return false;
    };
    if (target.page.pageNumber <= 0 || target.slot < 0 || !store_.contains(target.page))
        return unresolved("it points at " + pageText(target.page) + " slot " + std::to_string(target.slot));
    if (!store_.read(target.page, stubBuffer_).ok())
        return unresolved("page " + pageText(target.page) + " could not be read");
    SlottedPage targetPage = SlottedPage::parse(stubBuffer_.view());
    if (!pageBelongs(target.page, targetPage.header(), false))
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
    const bool decoded = decoder_.decode(record, origin, rows, damage_);
    forwardedReached_.insert(recordKey(target.page, target.slot));
    return decoded;
}

void TableReader::decodeSlots(PagePointer page, const SlottedPage& slotted, RowBatch& rows) {
    PageCompressionInfo compression = parsePageCompressionInfo(slotted.bytes(), slotted.header(), plan_.legacyCatalog);
    for (size_t slot = 0; slot < slotted.slotCount(); ++slot) {
        const SlotStatus status = slotted.slotStatus(slot);
        if (status == SlotStatus::Empty) continue;
        if (status == SlotStatus::Rejected) {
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
        switch (kindOf(record)) {
            case RecordKind::Primary:
                decoder_.setPage(&compression);
                decoder_.decode(record, origin, rows, damage_);
                break;
            case RecordKind::GhostData:
                if (!options_.includeGhosts) break;
                origin.state = RowState::Ghost;
                decoder_.setPage(&compression);
                decoder_.decode(record, origin, rows, damage_);
                break;
            case RecordKind::ForwardingStub:
                followStub(page, int32_t(slot), RecordView::parse(record).forwardingTarget(), rows);
                break;
            case RecordKind::Forwarded:
                // Read through its stub; remembered in case the stub is lost.
                forwardedSeen_.insert(recordKey(page, int32_t(slot)));
                break;
            case RecordKind::GhostIndex:
            case RecordKind::GhostVersion:
                break;  // no row of the table's data
            default:
                if (damage_)
                    damage_->add(DamageKind::RecordRejected, page, int32_t(slot),
                                 "an index or large-value record on a data page");
                break;
        }
    }
}

bool TableReader::decodePage(PagePointer page, const PageBuffer& buffer, RowBatch& rows) {
    SlottedPage slotted = SlottedPage::parse(buffer.view());
    if (slotted.slotArrayUsable()) {
        decodeSlots(page, slotted, rows);
        if (options_.carveDeleted) carve(page, slotted, rows, false);
    } else {
        if (damage_)
            damage_->add(DamageKind::SlotArrayUnusable, page, -1,
                         "slot count " + std::to_string(slotted.header().slotCount) + "; the page body was scanned");
        PageCompressionInfo none;
        decoder_.setPage(&none);
        carve(page, slotted, rows, true);
    }
    return true;
}

bool TableReader::readPage(PagePointer page, RowBatch& rows) {
    rows.reset(plan_.columns.size());
    PageBuffer buffer;
    if (!store_.read(page, buffer).ok()) return false;
    if (!pageBelongs(page, PageHeader::parse(buffer.view()), false)) return false;
    return decodePage(page, buffer, rows);
}

TableReadResult TableReader::read(const std::function<bool(const RowBatch&)>& onPage) {
    TableReadResult result;
    pagesRead_.clear();
    forwardedSeen_.clear();
    forwardedReached_.clear();
    if (damage_)
        for (const ColumnPlan& column : plan_.columns)
            if (column.unknownCollation)
                damage_->add(DamageKind::UnknownCollation, {0, 0}, -1,
                             database_.qualifiedNameOf(selection_.object) + "." + column.column->schema.name +
                                 ": collation id " + std::to_string(column.column->schema.collationId) +
                                 " is not in the collation table; decoded with code page " +
                                 std::to_string(column.codePage));
    if (!selection_.hasRows() || pagePlan_.emptyTable) return result;

    std::unordered_set<uint64_t> visited;
    PageAllocationStates allocationStates(store_);
    RowBatch rows(plan_.columns.size());
    PageBuffer buffer;
    bool keepGoing = true;

    // Reads `page` (once per read) and hands its rows on when it is one of
    // the table's. Returns the page's header through `header` when it could
    // be read. `allocated`: the table's allocation lists the page, so a page
    // the PFS calls allocated that is blank or another unit's is damage.
    auto process = [&](PagePointer page, bool allocated, PageHeader* header) -> bool {
        if (!visited.insert(pageKey(page)).second) return false;
        PageRead read = store_.read(page, buffer);
        if (!read.ok()) {
            if (read.status == PageReadStatus::Absent && damage_)
                damage_->add(DamageKind::PageMissing, page, -1, "the source does not hold this page");
            return false;
        }
        PageHeader parsed = PageHeader::parse(buffer.view());
        if (header) *header = parsed;
        if (!pageBelongs(page, parsed, true)) {
            const bool blank = parsed.pageType == 0 && parsed.thisPage.pageNumber == 0 && parsed.objectId == 0;
            // The table's own index pages (same object in the header) are no damage.
            if (allocated && damage_ && (blank || parsed.pageType == kIndexPage || parsed.pageType == kTextMixPage) &&
                parsed.objectId != pagePlan_.pageObjectId) {
                std::optional<bool> inUse = allocationStates.isAllocated(page);
                if (inUse && *inUse)
                    damage_->add(DamageKind::PageMissing, page, -1,
                                 blank ? "allocated to the table but blank" : "allocated to the table but another unit's");
            }
            return false;
        }
        rows.reset(plan_.columns.size());
        decodePage(page, buffer, rows);
        pagesRead_.push_back(page);
        ++result.pagesRead;
        result.rows += rows.size();
        if (!onPage(rows)) keepGoing = false;
        return true;
    };
    auto stopped = [&] {
        if (!keepGoing || stop_.requested()) {
            result.stopped = true;
            return true;
        }
        return false;
    };

    if (pagePlan_.mappedOnly) {
        result.source = PageListSource::PageMap;
        for (PagePointer page : pagePlan_.mappedPages) {
            if (stopped()) return result;
            process(page, false, nullptr);
        }
    } else {
        bool chainSound = false;
        if (pagePlan_.chainStart) {
            result.source = PageListSource::PageChain;
            PagePointer current = *pagePlan_.chainStart;
            chainSound = true;
            while (current.pageNumber != 0) {
                if (stopped()) return result;
                if (visited.count(pageKey(current)) || !store_.contains(current)) {
                    chainSound = false;  // a loop, or a link out of the files
                    break;
                }
                PageHeader header;
                if (!process(current, false, &header)) {
                    chainSound = false;
                    break;
                }
                current = header.nextPage;
            }
            if (!chainSound && damage_)
                damage_->add(DamageKind::ChainBroken, current, -1,
                             "the page chain of " + database_.qualifiedNameOf(selection_.object) +
                                 " ends in damage; the table's allocation is read as well");
        }
        if (pagePlan_.allocationRead) {
            if (result.source == PageListSource::None) result.source = PageListSource::Allocation;
            for (PagePointer page : pagePlan_.allocatedPages) {
                if (stopped()) return result;
                if (visited.count(pageKey(page))) continue;
                process(page, true, nullptr);
            }
        }
        const bool allocationSound = pagePlan_.allocationRead && !pagePlan_.allocationBroken;
        if (!allocationSound) {
            // No sound allocation says which pages are the table's: the pages
            // whose headers say so complete what the chain gave.
            if (result.source == PageListSource::None) result.source = PageListSource::PageMap;
            for (PagePointer page : pagePlan_.mappedPages) {
                if (stopped()) return result;
                if (visited.count(pageKey(page))) continue;
                if (process(page, false, nullptr)) result.usedPageMap = true;
            }
        }
    }

    // Moved records whose stubs were not met: their rows are still the table's.
    for (uint64_t key : forwardedSeen_) {
        if (forwardedReached_.count(key)) continue;
        if (stopped()) return result;
        PagePointer page{int16_t(key >> 48), int32_t(uint32_t(key >> 16))};
        const int32_t slot = int32_t(key & 0xFFFF);
        if (!store_.read(page, buffer).ok()) continue;
        SlottedPage slotted = SlottedPage::parse(buffer.view());
        rows.reset(plan_.columns.size());
        RowOrigin origin;
        origin.page = page;
        origin.slot = slot;
        origin.offset = slotted.slotOffset(size_t(slot));
        origin.state = RowState::Forwarded;
        PageCompressionInfo compression = parsePageCompressionInfo(slotted.bytes(), slotted.header(), plan_.legacyCatalog);
        decoder_.setPage(&compression);
        if (damage_)
            damage_->add(DamageKind::ForwardingUnresolved, page, slot, "a moved record whose stub was not found");
        decoder_.decode(slotted.recordBytes(size_t(slot)), origin, rows, damage_);
        result.rows += rows.size();
        if (!onPage(rows)) {
            result.stopped = true;
            return result;
        }
    }
    return result;
}

}  // namespace pw
