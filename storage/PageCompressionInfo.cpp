#include "storage/PageCompressionInfo.h"

#include <algorithm>

#include "storage/PageGeometry.h"

namespace pw {
namespace {

constexpr size_t kInfoStart = 96;
constexpr size_t kAnchorWithDictionary = 103;
constexpr size_t kAnchorAlone = 101;
constexpr size_t kDictionaryLimit = 4096;  // the information never reaches past half the page

}  // namespace

PageCompressionInfo parsePageCompressionInfo(Bytes page, const PageHeader& header, bool legacyCatalog) {
    PageCompressionInfo info;
    if (!(header.typeFlagBits & header::kHasCompressionInfo) || page.size() < kPageSize) return info;
    info.flags = readU8(page, kInfoStart);
    info.modificationCount = readU16(page, kInfoStart + 1);
    info.dictionaryOffset = readU16(page, kInfoStart + 3);
    info.size = readU16(page, kInfoStart + 5);
    if (info.size == 0) return info;
    info.present = true;
    info.hasAnchor = (info.flags & 0x02) != 0;
    info.hasDictionary = (info.flags & 0x04) != 0;
    auto anchorAt = [&](size_t at) {
        Bytes bytes = sliceClamped(page, at, std::min<size_t>(info.size, kPageSize - at));
        return CompressedRecordView::parse(bytes, &info.anchorLongColumns);
    };
    if (info.hasAnchor && info.hasDictionary) {
        info.anchor = anchorAt(kAnchorWithDictionary);
        const size_t dictionaryStart = kInfoStart + size_t(info.dictionaryOffset);
        if (info.anchor.valid() && info.dictionaryOffset != 0 && info.dictionaryOffset < info.size &&
            info.size < kDictionaryLimit && dictionaryStart < kDictionaryLimit) {
            const uint16_t entryCount = readU16(page, dictionaryStart);
            size_t runningTotal = 2 * size_t(entryCount) + 2;
            for (size_t k = 0; k < entryCount; ++k) {
                const uint16_t end = readU16(page, dictionaryStart + 2 + 2 * k);
                if (end > kDictionaryLimit) break;
                if (end <= runningTotal) {
                    info.dictionary.push_back({});
                    continue;
                }
                const size_t length = end - runningTotal;
                const size_t dataAt = dictionaryStart + runningTotal;
                Bytes entry;
                if (length < info.size && dataAt < kDictionaryLimit) entry = sliceClamped(page, dataAt, length);
                info.dictionary.push_back(entry);
                runningTotal += length;
            }
        }
    } else if (info.hasAnchor && !legacyCatalog) {
        info.anchor = anchorAt(kAnchorAlone);
    }
    return info;
}

}  // namespace pw
