#pragma once
// One record of a slotted page in the ordinary ("fixed-var") format, read
// in place: nothing is copied, every part is a view into the page bytes.
//
//   0 status A: bit 0 compressed form · bits 1-3 record kind · bit 4 null
//     bitmap present · bit 5 variable columns present · bit 6 versioning
//   1 status B · 2 end of the fixed part (u16, the offset of the column count)
//   4 fixed-length data · column count (u16) · null bitmap, one bit per
//   column · variable column count (u16) · one u16 end offset per variable
//   column (bit 15: a complex value such as a large-value root) · the data.
//
// Parsing never fails loudly and never reads outside the bytes it is given:
// a part that does not fit is empty, a variable column whose end offset is
// impossible is marked absent and later columns keep their positions.

#include <cstdint>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/PagePointer.h"

namespace pw {

enum class RecordKind : uint8_t {
    Primary = 0,
    Forwarded = 1,  // the moved record a forwarding stub points at
    ForwardingStub = 2,
    Index = 3,
    BlobFragment = 4,
    GhostIndex = 5,
    GhostData = 6,  // a deleted data record still in the slot array
    GhostVersion = 7,
};

// One variable-length column of a record.
struct VariableColumn {
    Bytes bytes;           // empty when absent or zero-length
    bool present = false;  // the column holds at least one byte
    bool complex = false;  // bit 15 of its end offset: a root or pointer, not the value
};

class RecordView {
public:
    // The largest column count a record can carry.
    static constexpr uint16_t kMaximumColumnCount = 1024;

    // Parses the record that starts at `record[0]`; `record` runs to the end
    // of the area the record may occupy. When `variableColumns` is given it
    // receives the variable columns in order (it is cleared first), so a
    // caller that keeps one vector decodes records without allocating.
    static RecordView parse(Bytes record, std::vector<VariableColumn>* variableColumns = nullptr);

    // A record with a status byte was found.
    bool valid() const { return valid_; }
    uint8_t statusA() const { return statusA_; }
    uint8_t statusB() const { return statusB_; }
    RecordKind kind() const { return kind_; }
    bool isGhost() const {
        return kind_ == RecordKind::GhostData || kind_ == RecordKind::GhostIndex || kind_ == RecordKind::GhostVersion;
    }
    bool hasNullBitmap() const { return (statusA_ & 0x10) != 0; }
    bool hasVariableColumns() const { return (statusA_ & 0x20) != 0; }
    bool versioned() const { return (statusA_ & 0x40) != 0; }
    // Status bit 0: the compressed (CD) form of row and page compression.
    bool compressedForm() const { return (statusA_ & 0x01) != 0; }

    // The fixed-length data (record bytes 4 .. end of the fixed part);
    // empty when the record has none or the end offset is impossible.
    Bytes fixedData() const { return fixedData_; }
    // The raw fixed-part end minus 4 (may be negative on damage).
    int16_t fixedLengthField() const { return fixedLengthField_; }
    // The column count; 0 when the record has none, when it is impossible,
    // or when the end of the fixed part (where the count lies) is.
    uint16_t columnCount() const { return columnCount_; }
    // Bit `index` (0-based) of the null bitmap; false without a bitmap or
    // past its bytes.
    bool nullBit(size_t index) const {
        const size_t byte = index / 8;
        if (byte >= nullBitmap_.size()) return false;
        return ((nullBitmap_[byte] >> (index % 8)) & 1) != 0;
    }
    bool hasBitmapBytes() const { return !nullBitmap_.empty(); }
    uint16_t variableColumnCount() const { return variableCount_; }
    // Bytes from the record start to the end of its last part.
    size_t length() const { return length_; }
    Bytes bytes() const { return record_.first(length_ < record_.size() ? length_ : record_.size()); }

    // A forwarding stub's target (bytes 1..8); zero when not a stub.
    RowId forwardingTarget() const;

private:
    Bytes record_;
    Bytes fixedData_;
    Bytes nullBitmap_;
    size_t length_ = 0;
    int16_t fixedLengthField_ = 0;
    uint16_t columnCount_ = 0;
    uint16_t variableCount_ = 0;
    uint8_t statusA_ = 0;
    uint8_t statusB_ = 0;
    RecordKind kind_ = RecordKind::Primary;
    bool valid_ = false;
};

// The sparse column vector held by a record's column set: u16 complex
// column type (5), u16 count n, n column ids, n end offsets (from the
// vector start), then the values.
struct SparseValue {
    int32_t columnId = 0;
    Bytes bytes;
};
bool isSparseVector(Bytes value);
// Appends the vector's values to `out` (cleared first); values whose
// offsets are impossible are left out.
void parseSparseVector(Bytes value, std::vector<SparseValue>& out);

}  // namespace pw
