#include "rows/PageSet.h"

namespace pw {
namespace {

uint64_t pageKey(PagePointer page) {
    return (uint64_t(uint16_t(page.fileNumber)) << 32) | uint64_t(uint32_t(page.pageNumber));
}

}  // namespace

std::vector<uint64_t>* PageSet::bitsOf(int16_t file) const {
    if (file != lastFile_ || !last_) {
        auto found = files_.find(file);
        if (found == files_.end()) {
            const uint64_t pages = store_.pageCount(file);
            found =
                files_.emplace(file, std::vector<uint64_t>(pages <= kMostBitmapPages ? size_t((pages + 63) / 64) : 0))
                    .first;
        }
        lastFile_ = file;
        last_ = &found->second;
    }
    return last_;
}

bool PageSet::contains(PagePointer page) const {
    const std::vector<uint64_t>* bits = bitsOf(page.fileNumber);
    if (page.pageNumber >= 0 && uint64_t(page.pageNumber) / 64 < bits->size())
        return ((*bits)[uint64_t(page.pageNumber) / 64] >> (page.pageNumber % 64)) & 1;
    return others_.count(pageKey(page)) != 0;
}

bool PageSet::insert(PagePointer page) {
    std::vector<uint64_t>* bits = bitsOf(page.fileNumber);
    if (page.pageNumber >= 0 && uint64_t(page.pageNumber) / 64 < bits->size()) {
        uint64_t& word = (*bits)[uint64_t(page.pageNumber) / 64];
        const uint64_t bit = uint64_t(1) << (page.pageNumber % 64);
        if (word & bit) return false;
        word |= bit;
        return true;
    }
    return others_.insert(pageKey(page)).second;
}

}  // namespace pw
