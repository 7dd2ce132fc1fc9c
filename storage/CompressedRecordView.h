#pragma once
// One record in the compressed ("CD") form of row and page compression,
// read in place:
//   0 header byte (the status A bits of the ordinary form; bit 0 set)
//   1 column count: one byte, or two when bit 7 of the first is set
//   the CD array: one 4-bit code per column, low nibble first
//   one cluster byte per 30 columns after the first 30
//   the short data region: the bytes of short values, in column order
//   (code 2..9: 1..8 bytes, code 12: one byte, a page dictionary symbol)
//   an optional null bitmap, then the long data region: a flag byte, a u16
//   entry count and one u16 end offset per long value (bit 15: complex),
//   the cluster offsets, and the long values themselves.
//
// Like RecordView it never reads outside the bytes it is given.

#include <cstdint>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/RecordView.h"

namespace pw {

namespace cd {
constexpr uint8_t kNull = 0;
constexpr uint8_t kEmpty = 1;
constexpr uint8_t kFirstShort = 2;  // 2 ... 9: a short value of 1 ... 8 bytes
constexpr uint8_t kLastShort = 9;
constexpr uint8_t kLong = 10;
constexpr uint8_t kBitOne = 11;      // a bit column holding 1; no bytes
constexpr uint8_t kPageSymbol = 12;  // one byte: an index into the page dictionary

// Bytes a code takes in the short data region.
constexpr size_t shortBytes(uint8_t code) {
    return code >= kFirstShort && code <= kLastShort ? size_t(code - 1) : (code == kPageSymbol ? 1 : 0);
}
}  // namespace cd

class CompressedRecordView {
public:
    // Parses the record at `record[0]`; `longColumns` (optional, cleared
    // first) receives the long values in order.
    static CompressedRecordView parse(Bytes record, std::vector<VariableColumn>* longColumns = nullptr);

    // False for an empty record or an impossible column count.
    bool valid() const { return valid_; }
    RecordKind kind() const { return kind_; }
    bool isGhost() const {
        return kind_ == RecordKind::GhostData || kind_ == RecordKind::GhostIndex || kind_ == RecordKind::GhostVersion;
    }
    uint16_t columnCount() const { return columnCount_; }
    // The CD codes that lie inside the record (at most columnCount()).
    size_t codeCount() const { return codeCount_; }
    // The code of column `index`; kNull past codeCount().
    uint8_t code(size_t index) const;
    // Where the short data region begins (from the record start).
    size_t shortDataStart() const { return shortDataStart_; }
    // The short data region; empty when it does not fit.
    Bytes shortData() const { return shortData_; }
    size_t length() const { return length_; }
    Bytes bytes() const { return record_.first(length_ < record_.size() ? length_ : record_.size()); }

private:
    Bytes record_;
    Bytes shortData_;
    size_t codesAt_ = 0;
    size_t codeCount_ = 0;
    size_t shortDataStart_ = 0;
    size_t length_ = 0;
    uint16_t columnCount_ = 0;
    RecordKind kind_ = RecordKind::Primary;
    bool valid_ = false;
};

}  // namespace pw
