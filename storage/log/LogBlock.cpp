#include "storage/log/LogBlock.h"

#include <cstddef>

namespace pw {

size_t logBlockSize(Bytes header) {
    using namespace logblock;
    if (!fits(header, kBlockSize, 2) || !isLogBlockStart(readU8(header, kFlags))) return 0;
    const size_t size = readU16(header, kBlockSize);
    if (size < kSectorSize || size > kMaxBlockSize || size % kSectorSize != 0) return 0;
    return size;
}

void parseLogBlock(Bytes raw, LogBlock& out) {
    using namespace logblock;
    out.records.clear();
    out.tornSector = 0;
    out.size = 0;
    if (raw.empty() || !isLogBlockStart(raw[0])) {
        out.status = LogBlockStatus::NotABlock;
        return;
    }
    out.generation = raw[0] & kGenerationMask;
    const size_t size = logBlockSize(raw);
    if (size == 0 || size > raw.size()) {
        out.status = LogBlockStatus::BadSize;
        return;
    }
    out.size = uint32_t(size);
    out.vlfSequence = readU32(raw, kVlfSequence);
    out.blockOffset = readU32(raw, kBlockOffset);
    const size_t sectors = size / kSectorSize;
    for (size_t sector = 1; sector < sectors; ++sector) {
        if ((raw[sector * kSectorSize] & kGenerationMask) != out.generation) {
            out.status = LogBlockStatus::Torn;
            out.tornSector = sector;
            return;
        }
    }
    out.bytes.assign(raw.begin(), raw.begin() + std::ptrdiff_t(size));
    for (size_t sector = 1; sector < sectors; ++sector) out.bytes[sector * kSectorSize] = out.bytes[size - 1 - sector];

    const Bytes block(out.bytes);
    const size_t count = readU16(block, kRecordCount);
    const size_t slotEnd = readU16(block, kSlotArrayEnd);
    if (slotEnd > size || slotEnd < kMinHeader || (slotEnd - kMinHeader) / 2 < count) {
        out.status = LogBlockStatus::BadSlotArray;
        return;
    }
    const size_t slotStart = slotEnd - 2 * count;
    out.records.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        LogRecordSpan span;
        span.slot = uint16_t(k + 1);
        const size_t begin = readU16(block, slotEnd - 2 * (k + 1));
        const size_t end = k + 1 < count ? readU16(block, slotEnd - 2 * (k + 2)) : slotStart;
        if (begin >= kMinHeader && begin < end && end <= slotStart) {
            span.offset = uint32_t(begin);
            span.length = uint32_t(end - begin);
            span.valid = true;
        } else {
            span.offset = uint32_t(begin);
        }
        out.records.push_back(span);
    }
    out.status = LogBlockStatus::Ok;
}

}  // namespace pw
