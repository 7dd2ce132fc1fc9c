#pragma once
// Follows text pointers and in-row roots to the large-value records that
// hold a value (text, ntext, image, the max types, xml, row-overflow data)
// and assembles its bytes, structure by structure.
//
// A large-value record: 0 status A · 1 status B · 2 end of its data (u16)
// · 4 data: blob id (8 bytes), structure type (u16), the structure:
//   0 SMALL_ROOT  10 length (i16) · 16 the bytes
//   2 INTERNAL    12 link count (u16) · 16 links of 16 bytes: offset (u32),
//                 4 bytes, page (u32), file (u16), slot (u16)
//   3 DATA        10 the bytes, to the end of the data
//   4, 5, 6 large roots  12 link count (u16) · 20 links of 12 bytes: size
//                 (u32), page (u32), file (u16), slot (u16)
//   1, 7, 8 and others hold no bytes (8: an empty value).
// A text pointer (16 bytes): 0 timestamp (8) · 8 page · 12 file · 14 slot.
// An in-row root: a 12-byte header, then links of 12 bytes: size (i32),
// page (u32), file (u16), slot (u16).
//
// Every walk is bounded: a record is visited at most once per value, trees
// deeper than kMaximumDepth are not followed, and a value stops growing at
// kMaximumBytes, or earlier when it would hold more bytes than the distinct
// pages it was read from. What stops a walk short is reported, so the
// caller can count the value as cut short.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "storage/PagePointer.h"
#include "storage/PageStore.h"

namespace pw {

constexpr size_t kTextPointerSize = 16;

struct LargeValueOutcome {
    bool found = false;    // the root record was found
    bool complete = true;  // nothing cut the value short
    std::string problem;   // why it was cut short, with the page
    PagePointer problemPage{0, 0};
};

class LargeValueReader {
public:
    static constexpr int kMaximumDepth = 16;
    static constexpr size_t kMaximumBytes = size_t(1) << 30;

    // `store` may be null (a record read on its own): nothing is then read.
    explicit LargeValueReader(const PageStore* store);

    // Appends the bytes of the value whose root a text pointer names.
    LargeValueOutcome readTextPointer(Bytes pointer, std::string& out);
    // Appends the bytes of the value an in-row root (complex column of
    // kind 2 or 4) links to.
    LargeValueOutcome readInRowRoot(Bytes root, std::string& out);
    // Appends the bytes one large-value record's data (from the blob id on)
    // holds, following its links.
    LargeValueOutcome assemble(Bytes recordData, std::string& out);

    // Pages read from the store so far (for tests and benchmarks).
    uint64_t pagesRead() const { return pagesRead_; }

private:
    struct CachedPage {
        PagePointer address{0, 0};
        PageBuffer buffer;
        bool valid = false;
    };
    struct Walk {
        std::unordered_set<uint64_t> visited;
        std::unordered_set<uint64_t> pages;
        int depth = 0;
        LargeValueOutcome outcome;
        size_t budget() const;
        void cut(std::string why, PagePointer page);
    };

    const CachedPage* page(PagePointer address);
    void appendRecord(const RowId& rowId, Walk& walk, std::string& out);
    void appendStructure(Bytes data, Walk& walk, std::string& out);

    const PageStore* store_;
    // A few recently read pages: the parts of one value, and the roots of
    // neighbouring rows, often share pages.
    std::vector<std::unique_ptr<CachedPage>> cache_;
    uint64_t pagesRead_ = 0;
};

}  // namespace pw
