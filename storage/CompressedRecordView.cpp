#include "storage/CompressedRecordView.h"

#include <algorithm>

#include "storage/PageGeometry.h"

namespace pw {
namespace {

constexpr int32_t kMaximumRecordSize = 8060;
constexpr size_t kColumnsPerCluster = 30;
constexpr uint16_t kComplexBit = 0x8000;

}  // namespace

CompressedRecordView CompressedRecordView::parse(Bytes record, std::vector<VariableColumn>* longColumns) {
    CompressedRecordView view;
    view.record_ = record;
    if (longColumns) longColumns->clear();
    if (record.empty()) return view;
    const uint8_t header = record[0];
    view.kind_ = RecordKind((header >> 1) & 7);
    const bool hasNullBitmap = (header & 0x10) != 0;
    const bool hasLongData = (header & 0x20) != 0;
    const size_t m = record.size();

    int32_t count = 0;
    size_t codesAt = 2;
    if (readU8(record, 1) & 0x80) {
        count = readU16(record, 1);
        codesAt = 3;
    } else {
        count = readU8(record, 1);
    }
    if (count <= 0 || count > int32_t(RecordView::kMaximumColumnCount)) return view;
    view.valid_ = true;
    view.columnCount_ = uint16_t(count);
    view.codesAt_ = codesAt;
    const size_t codeBytes = (size_t(count) + 1) / 2;
    view.codeCount_ = m > codesAt ? std::min<size_t>(size_t(count), 2 * (m - codesAt)) : 0;

    const size_t clusters = (size_t(count) - 1) / kColumnsPerCluster;
    const size_t start = codesAt + codeBytes + clusters;
    view.shortDataStart_ = start;
    size_t shortLength = 0;
    for (size_t c = 0; c < view.codeCount_; ++c) shortLength += cd::shortBytes(view.code(c));
    size_t position = start;
    if (shortLength > 0 && shortLength < size_t(kMaximumRecordSize) && view.kind_ != RecordKind::Index &&
        start + shortLength <= 8059 && start <= m && m - start >= shortLength) {
        view.shortData_ = record.subspan(start, shortLength);
        position = start + shortLength;
    }
    if (view.kind_ == RecordKind::Index) {
        view.length_ = std::min(position, m);
        return view;
    }
    if (hasNullBitmap) position += (size_t(count) + 7) / 8;

    if (hasLongData && position < m) {
        const size_t regionStart = position;
        size_t entries = 0;
        size_t entriesAt = regionStart + 3;
        if ((record[position] & 1) && position + 3 < m) {
            const int32_t declared = readU16(record, position + 1);
            if (declared > 0 && declared <= count)
                while (entries < size_t(declared) && fits(record, entriesAt + 2 * entries, 2)) ++entries;
        }
        position = regionStart + 3 + 2 * entries + clusters;
        int32_t previousEnd = 0;
        for (size_t k = 0; k < entries; ++k) {
            const uint16_t entry = readU16(record, entriesAt + 2 * k);
            const int32_t end = entry & ~kComplexBit;
            const int32_t length = end - previousEnd;
            if (length <= 0) continue;
            VariableColumn column;
            column.complex = (entry & kComplexBit) != 0;
            if (size_t(length) >= m || length > 8191 || previousEnd > 8191) {
                // An impossible length: the value keeps its place, without bytes.
                if (longColumns) longColumns->push_back(column);
                continue;
            }
            if (position + size_t(length) < kPageSize && position <= m && m - position >= size_t(length)) {
                column.bytes = record.subspan(position, size_t(length));
                column.present = true;
                if (longColumns) longColumns->push_back(column);
                previousEnd = end;
                position += size_t(length);
            }
        }
    }
    view.length_ = std::min(position, m);
    return view;
}

uint8_t CompressedRecordView::code(size_t index) const {
    if (index >= codeCount_) return cd::kNull;
    const uint8_t packed = readU8(record_, codesAt_ + index / 2);
    return index % 2 == 0 ? (packed & 0x0F) : uint8_t(packed >> 4);
}

}  // namespace pw
