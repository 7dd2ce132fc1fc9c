#include "rows/LargeValueReader.h"

#include <algorithm>
#include <memory>

#include "storage/SlottedPage.h"

namespace pw {
namespace {

constexpr size_t kCachedPages = 8;
constexpr size_t kDataStart = 4;         // record bytes before the data
constexpr size_t kStructureHeader = 10;  // blob id (8) + structure type (u16)
constexpr size_t kSmallRootLength = 10;
constexpr size_t kSmallRootValue = 16;
constexpr int16_t kSmallRootLimit = 8192;
constexpr size_t kLinkCount = 12;
constexpr size_t kInternalFirstLink = 16;
constexpr size_t kInternalLinkSize = 16;
constexpr size_t kRootFirstLink = 20;
constexpr size_t kRootLinkSize = 12;
constexpr size_t kInRowRootHeader = 12;
constexpr size_t kInRowLinkSize = 12;
constexpr int16_t kHighestFileNumber = 1000;  // a larger file number in a root is damage: file 1 is meant
constexpr uint64_t kMaximumReserve = uint64_t(16) << 20;

enum class Structure : uint16_t {
    SmallRoot = 0,
    Internal = 2,
    Data = 3,
    LargeRoot4 = 4,
    LargeRoot5 = 5,
    LargeRoot6 = 6
};

uint64_t recordKey(const RowId& rowId) {
    return (uint64_t(uint16_t(rowId.page.fileNumber)) << 48) | (uint64_t(uint32_t(rowId.page.pageNumber)) << 16) |
           uint64_t(uint16_t(rowId.slot));
}

std::string pageText(PagePointer page) {
    return std::to_string(page.fileNumber) + ":" + std::to_string(page.pageNumber);
}

// The data of the large-value record at `record` (from the blob id on);
// empty when its end offset is impossible.
Bytes recordData(Bytes record) {
    const int32_t length = int32_t(readU16(record, 2)) - int32_t(kDataStart);
    if (length <= 0 || size_t(length) >= record.size() || !fits(record, kDataStart, size_t(length))) return {};
    return record.subspan(kDataStart, size_t(length));
}

void appendBounded(std::string& out, Bytes bytes, size_t budget) {
    const size_t room = budget - std::min(out.size(), budget);
    const size_t take = std::min(bytes.size(), room);
    out.append(reinterpret_cast<const char*>(bytes.data()), take);
}

}  // namespace

size_t LargeValueReader::Walk::budget() const {
    return std::min(kMaximumBytes, std::max<size_t>(pages.size(), 1) * kPageSize);
}

void LargeValueReader::Walk::cut(std::string why, PagePointer page) {
    if (!outcome.complete) return;  // the first reason is the one reported
    outcome.complete = false;
    outcome.problem = std::move(why);
    outcome.problemPage = page;
}

LargeValueReader::LargeValueReader(const PageStore* store) : store_(store) {}

const LargeValueReader::CachedPage* LargeValueReader::page(PagePointer address) {
    for (size_t i = 0; i < cache_.size(); ++i) {
        if (cache_[i]->valid && cache_[i]->address == address) {
            if (i != 0) std::rotate(cache_.begin(), cache_.begin() + long(i), cache_.begin() + long(i) + 1);
            return cache_.front().get();
        }
    }
    if (!store_) return nullptr;
    std::unique_ptr<CachedPage> slot;
    if (cache_.size() >= kCachedPages) {
        slot = std::move(cache_.back());
        cache_.pop_back();
    } else {
        slot = std::make_unique<CachedPage>();
    }
    slot->valid = false;
    ++pagesRead_;
    if (!store_->read(address, slot->buffer).ok()) return nullptr;
    const int32_t own = readI32(slot->buffer.view(), header::kThisPage);
    if (own != address.pageNumber && own != 0) {
        // The file seems shifted by own - p pages around here: page 2p - own
        // holds what p should. A zeroed header says nothing about a shift.
        const int64_t moved = 2 * int64_t(address.pageNumber) - int64_t(own);
        if (moved <= 0 || moved > INT32_MAX) return nullptr;
        ++pagesRead_;
        if (!store_->read(PagePointer{address.fileNumber, int32_t(moved)}, slot->buffer).ok()) return nullptr;
    }
    slot->address = address;
    slot->valid = true;
    cache_.insert(cache_.begin(), std::move(slot));
    return cache_.front().get();
}

void LargeValueReader::appendRecord(const RowId& rowId, Walk& walk, std::string& out) {
    if (walk.depth >= kMaximumDepth) {
        walk.cut("large value tree deeper than " + std::to_string(kMaximumDepth), rowId.page);
        return;
    }
    if (rowId.page.pageNumber <= 0 || rowId.slot < 0) {
        walk.cut("link to an impossible page " + pageText(rowId.page), rowId.page);
        return;
    }
    if (!walk.visited.insert(recordKey(rowId)).second) {
        walk.cut("link back into the value at " + pageText(rowId.page), rowId.page);
        return;
    }
    const CachedPage* cached = page(rowId.page);
    if (!cached) {
        walk.cut("page " + pageText(rowId.page) + " could not be read", rowId.page);
        return;
    }
    SlottedPage slotted = SlottedPage::parse(cached->buffer.view());
    Bytes record = slotted.recordBytes(size_t(rowId.slot));
    Bytes data = recordData(record);
    if (data.empty()) {
        walk.cut("no large-value record at " + pageText(rowId.page) + " slot " + std::to_string(rowId.slot),
                 rowId.page);
        return;
    }
    walk.outcome.found = true;
    walk.pages.insert(recordKey(RowId{rowId.page, 0}));
    ++walk.depth;
    appendStructure(data, walk, out);
    --walk.depth;
}

void LargeValueReader::appendStructure(Bytes data, Walk& walk, std::string& out) {
    if (data.size() < kStructureHeader) return;
    if (out.size() >= walk.budget()) {
        walk.cut("value larger than its pages can hold", PagePointer{0, 0});
        return;
    }
    const uint16_t linkCount = readU16(data, kLinkCount);
    switch (Structure(readU16(data, 8))) {
        case Structure::SmallRoot: {
            const int16_t length = readI16(data, kSmallRootLength);
            if (length >= 1 && length <= kSmallRootLimit)
                appendBounded(out, sliceClamped(data, kSmallRootValue, size_t(length)), walk.budget());
            break;
        }
        case Structure::Data:
            appendBounded(out, sliceClamped(data, kStructureHeader, data.size()), walk.budget());
            break;
        case Structure::Internal: {
            // The links are taken out first: following one reads other pages
            // into the cache, which may reuse the buffer `data` lies in.
            std::vector<RowId> links;
            for (size_t k = 0; k < linkCount; ++k) {
                const size_t at = kInternalFirstLink + k * kInternalLinkSize;
                if (!fits(data, at, kInternalLinkSize)) break;
                links.push_back(RowId::parse(data, at + 8));
            }
            for (const RowId& link : links) appendRecord(link, walk, out);
            break;
        }
        case Structure::LargeRoot4:
        case Structure::LargeRoot5:
        case Structure::LargeRoot6: {
            uint64_t announced = 0;
            for (size_t k = 0; k < linkCount && fits(data, kRootFirstLink + k * kRootLinkSize, kRootLinkSize); ++k)
                announced += readU32(data, kRootFirstLink + k * kRootLinkSize);
            out.reserve(out.size() + size_t(std::min(announced, kMaximumReserve)));
            std::vector<RowId> links;
            for (size_t k = 0; k < linkCount; ++k) {
                const size_t at = kRootFirstLink + k * kRootLinkSize;
                if (!fits(data, at, kRootLinkSize)) break;
                links.push_back(RowId::parse(data, at + 4));
            }
            for (const RowId& link : links) appendRecord(link, walk, out);
            break;
        }
        default: break;  // no bytes in this structure
    }
}

LargeValueOutcome LargeValueReader::assemble(Bytes recordData, std::string& out) {
    Walk walk;
    walk.pages.insert(~uint64_t(0));  // the page the given record lies on
    walk.outcome.found = true;
    appendStructure(recordData, walk, out);
    return walk.outcome;
}

LargeValueOutcome LargeValueReader::readTextPointer(Bytes pointer, std::string& out) {
    Walk walk;
    if (pointer.size() != kTextPointerSize) {
        walk.cut("text pointer of " + std::to_string(pointer.size()) + " bytes", PagePointer{0, 0});
        return walk.outcome;
    }
    appendRecord(RowId::parse(pointer, 8), walk, out);
    return walk.outcome;
}

LargeValueOutcome LargeValueReader::readInRowRoot(Bytes root, std::string& out) {
    Walk walk;
    uint64_t announced = 0;
    for (size_t at = kInRowRootHeader; fits(root, at, kInRowLinkSize); at += kInRowLinkSize)
        announced += uint64_t(std::max(readI32(root, at), 0));
    out.reserve(out.size() + size_t(std::min(announced, kMaximumReserve)));
    bool anyLink = false;
    for (size_t at = kInRowRootHeader; fits(root, at, kInRowLinkSize); at += kInRowLinkSize) {
        if (readI32(root, at) <= 0) continue;
        RowId rowId = RowId::parse(root, at + 4);
        if (rowId.page.fileNumber > kHighestFileNumber) rowId.page.fileNumber = 1;
        anyLink = true;
        appendRecord(rowId, walk, out);
    }
    if (!anyLink) walk.outcome.found = true;  // a root without links holds an empty value
    return walk.outcome;
}

}  // namespace pw
