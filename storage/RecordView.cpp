#include "storage/RecordView.h"

#include <algorithm>

#include "storage/PageGeometry.h"

namespace pw {
namespace {

constexpr size_t kFixedDataStart = 4;
constexpr int16_t kMaximumFixedEnd = 8064;
constexpr uint16_t kComplexBit = 0x8000;
constexpr uint16_t kSparseVectorType = 5;
constexpr int64_t kMaximumRecordSize = 8060;

}  // namespace

RecordView RecordView::parse(Bytes record, std::vector<VariableColumn>* variableColumns) {
    RecordView view;
    view.record_ = record;
    if (variableColumns) variableColumns->clear();
    if (record.empty()) return view;
    view.valid_ = true;
    view.statusA_ = record[0];
    view.statusB_ = readU8(record, 1);
    view.kind_ = RecordKind((view.statusA_ >> 1) & 7);
    const size_t m = record.size();

    if (view.kind_ == RecordKind::ForwardingStub) {
        view.length_ = std::min<size_t>(9, m);
        return view;
    }

    const int16_t fixedEnd = readI16(record, 2);
    view.fixedLengthField_ = int16_t(fixedEnd - int16_t(kFixedDataStart));
    size_t position = kFixedDataStart;
    bool hasFixedPart = false;
    if (fixedEnd > int16_t(kFixedDataStart) && fixedEnd < kMaximumFixedEnd && view.kind_ != RecordKind::Index &&
        size_t(fixedEnd) <= m) {
        view.fixedData_ = record.subspan(kFixedDataStart, size_t(fixedEnd) - kFixedDataStart);
        hasFixedPart = true;
        position = size_t(fixedEnd);
    }
    // The column count lies where the fixed part ends: when that end is
    // impossible or lies past the bytes (a cut or damaged record), the
    // count is unknown, never read from inside the fixed data.
    const bool countPlaced = hasFixedPart || fixedEnd == int16_t(kFixedDataStart);
    if (view.kind_ == RecordKind::Index || !countPlaced || !fits(record, position, 2)) {
        view.length_ = std::min(position, m);
        return view;
    }
    const int16_t count = readI16(record, position);
    if (count <= 0 || count >= int16_t(kMaximumColumnCount)) {
        view.length_ = std::min(position, m);
        return view;
    }
    view.columnCount_ = uint16_t(count);
    position += 2;

    if (view.hasNullBitmap()) {
        const size_t bitmapBytes = (size_t(count) + 7) / 8;
        view.nullBitmap_ = sliceClamped(record, position, bitmapBytes);
        position += bitmapBytes;
    }

    if (view.hasVariableColumns()) {
        int32_t declared = count;
        // Without fixed data and without a bitmap the offsets follow the
        // column count directly (records of the oldest format).
        if (hasFixedPart || view.hasNullBitmap()) {
            declared = fits(record, position, 2) ? readI16(record, position) : 0;
            position += 2;
        }
        if (declared > count) {
            declared = 0;
            position = 0;
        }
        if (declared > 0) {
            view.variableCount_ = uint16_t(declared);
            size_t endsAt = position;
            size_t available = 0;  // end offsets that lie inside the bytes
            while (available < size_t(declared) && fits(record, endsAt + 2 * available, 2)) ++available;
            position = endsAt + 2 * available;
            if (variableColumns) variableColumns->reserve(available);
            for (size_t k = 0; k < available; ++k) {
                const uint16_t rawEnd = readU16(record, endsAt + 2 * k);
                const size_t end = rawEnd & ~kComplexBit;
                VariableColumn column;
                column.complex = (rawEnd & kComplexBit) != 0;
                if (end > position && end <= m && end < kPageSize && position >= 1) {
                    column.bytes = record.subspan(position, end - position);
                    column.present = true;
                    position = end;
                }
                if (variableColumns) variableColumns->push_back(column);
            }
        }
    }
    view.length_ = std::min(position, m);
    return view;
}

RowId RecordView::forwardingTarget() const {
    if (kind_ != RecordKind::ForwardingStub || !fits(record_, 1, 8)) return RowId{PagePointer{0, 0}, 0};
    return RowId::parse(record_, 1);
}

bool isSparseVector(Bytes value) {
    if (value.size() < 4) return false;
    uint16_t type = value[0] != 0 ? value[0] : readU16(value, 0);
    return type == kSparseVectorType;
}

void parseSparseVector(Bytes value, std::vector<SparseValue>& out) {
    out.clear();
    const int64_t length = int64_t(value.size());
    const int16_t count = readI16(value, 2);
    const int64_t idsAt = 4;
    const int64_t endsAt = 4 + 2 * int64_t(count);
    const int64_t dataAt = 4 + 4 * int64_t(count);
    if (count <= 0 || endsAt >= length || dataAt >= int64_t(kPageSize)) return;
    int64_t previousEnd = dataAt;
    for (int16_t k = 0; k < count; ++k) {
        const int64_t end = readU16(value, size_t(endsAt + 2 * int64_t(k)));
        if (previousEnd < end && end - previousEnd <= kMaximumRecordSize && end <= length)
            out.push_back({int32_t(readU16(value, size_t(idsAt + 2 * int64_t(k)))),
                           value.subspan(size_t(previousEnd), size_t(end - previousEnd))});
        previousEnd = end;
    }
}

}  // namespace pw
