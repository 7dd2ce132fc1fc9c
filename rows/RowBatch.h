#pragma once
// Decoded rows, page by page: the values of every row in one array, their
// bytes in one arena, and each row's origin. A batch is reused for page
// after page, so decoding allocates nothing once it is warm.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/RowOrigin.h"
#include "values/ByteArena.h"
#include "values/Value.h"

namespace pw {

class RowView {
public:
    RowView(const Value* values, size_t count, const RowOrigin* origin)
        : values_(values), count_(count), origin_(origin) {}

    size_t size() const { return count_; }
    const Value& operator[](size_t column) const { return values_[column]; }
    const Value* begin() const { return values_; }
    const Value* end() const { return values_ + count_; }
    const RowOrigin& origin() const { return *origin_; }

private:
    const Value* values_;
    size_t count_;
    const RowOrigin* origin_;
};

// What the rows of a batch became on the thread that decoded them (see
// TableReader::read): bytes for an output, where each piece of them ends
// (a row's line, a value's text), and a count the preparer keeps (values
// it could not write, say). Reused with its batch.
struct PreparedRows {
    std::string bytes;
    std::vector<uint32_t> ends;
    uint64_t count = 0;
    void clear() {
        bytes.clear();
        ends.clear();
        count = 0;
    }
};

class RowBatch {
public:
    explicit RowBatch(size_t columnCount = 0) : columns_(columnCount) {}

    // Empties the batch for rows of `columnCount` values; keeps its memory.
    void reset(size_t columnCount) {
        columns_ = columnCount;
        clear();
    }
    void clear() {
        valueCount_ = 0;
        origins_.clear();
        arena_.clear();
        prepared_.clear();
    }

    size_t size() const { return origins_.size(); }
    bool empty() const { return origins_.empty(); }
    size_t columnCount() const { return columns_; }
    RowView row(size_t index) const { return RowView(values_.data() + index * columns_, columns_, &origins_[index]); }
    const RowOrigin& origin(size_t index) const { return origins_[index]; }

    // Starts a row: its values, all NULL, to be filled in column order.
    Value* beginRow(const RowOrigin& origin) {
        Value* row = beginRowForOverwrite(origin);
        std::fill_n(row, columns_, Value());
        return row;
    }
    // Starts a row whose values the caller writes every one of (they hold
    // what an earlier row left).
    Value* beginRowForOverwrite(const RowOrigin& origin) {
        origins_.push_back(origin);
        // The slots are kept from page to page, so a row costs no
        // construction of its values.
        if (values_.size() - valueCount_ < columns_)
            values_.resize(std::max(values_.size() * 2, valueCount_ + columns_));
        Value* row = values_.data() + valueCount_;
        valueCount_ += columns_;
        return row;
    }
    // Drops the row begun last (a record rejected while decoding).
    void dropLastRow() {
        if (origins_.empty()) return;
        origins_.pop_back();
        valueCount_ -= columns_;
    }
    // Gives the rows from `firstRow` on the state `state`.
    void setStateFrom(size_t firstRow, RowState state) {
        for (size_t r = firstRow; r < origins_.size(); ++r) origins_[r].state = state;
    }
    // The values of the row begun last (valid until the next beginRow).
    Value* lastRow() { return values_.data() + valueCount_ - columns_; }

    ByteArena& arena() { return arena_; }
    // The memory the batch holds (its values, bytes and prepared output).
    size_t memoryBytes() const {
        return values_.capacity() * sizeof(Value) + origins_.capacity() * sizeof(RowOrigin) + arena_.capacity() +
               prepared_.bytes.capacity() + prepared_.ends.capacity() * sizeof(uint32_t);
    }
    PreparedRows& prepared() { return prepared_; }
    const PreparedRows& prepared() const { return prepared_; }

    // Appends the rows of `other` (same column count), copying their bytes.
    void append(const RowBatch& other);

private:
    size_t columns_ = 0;
    std::vector<Value> values_;  // slots; the first valueCount_ hold the rows' values
    size_t valueCount_ = 0;
    std::vector<RowOrigin> origins_;
    ByteArena arena_;
    PreparedRows prepared_;
};

inline void RowBatch::append(const RowBatch& other) {
    for (size_t r = 0; r < other.size(); ++r) {
        Value* values = beginRow(other.origin(r));
        RowView source = other.row(r);
        for (size_t c = 0; c < columns_ && c < source.size(); ++c) {
            values[c] = source[c];
            values[c].bytes = arena_.copy(source[c].bytes);
        }
    }
}

}  // namespace pw
