#pragma once
// The pages a read has met, so that each is read once: a bit per page of
// each file the store holds (memory taken once per file, not per page: 64
// KiB for a 4 GiB file), and a set for addresses outside the files or past
// kMostBitmapPages.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/PageStore.h"

namespace pw {

class PageSet {
public:
    // Files larger than this many pages (512 GiB: an 8 MiB bitmap) keep
    // their pages in the set.
    static constexpr uint64_t kMostBitmapPages = uint64_t(1) << 26;

    explicit PageSet(const PageStore& store) : store_(store) {}

    bool contains(PagePointer page) const;
    // False when the page was in the set already.
    bool insert(PagePointer page);

private:
    std::vector<uint64_t>* bitsOf(int16_t file) const;

    const PageStore& store_;
    mutable std::unordered_map<int16_t, std::vector<uint64_t>> files_;
    mutable int16_t lastFile_ = 0;
    mutable std::vector<uint64_t>* last_ = nullptr;
    std::unordered_set<uint64_t> others_;
};

}  // namespace pw
