#include "storage/PageList.h"

#include <limits>

namespace pw {

void PageList::push_back(const PageEntry& entry) {
    const uint8_t type = uint8_t(entry.pageType);
    if (!runs_.empty()) {
        Run& last = runs_.back();
        const int64_t next = int64_t(last.firstPage) + last.count;
        if (last.fileNumber == entry.fileNumber && last.indexId == entry.indexId && last.pageType == type &&
            next == entry.pageNumber && last.count < std::numeric_limits<uint32_t>::max()) {
            ++last.count;
            ++size_;
            return;
        }
    }
    runs_.push_back(Run{entry.pageNumber, 1, entry.fileNumber, entry.indexId, type});
    ++size_;
}

void PageList::appendRun(const Run& run) {
    if (run.count == 0) return;
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (last.fileNumber == run.fileNumber && last.indexId == run.indexId && last.pageType == run.pageType &&
            int64_t(last.firstPage) + last.count == run.firstPage &&
            uint64_t(last.count) + run.count <= std::numeric_limits<uint32_t>::max()) {
            last.count += run.count;
            size_ += run.count;
            return;
        }
    }
    runs_.push_back(run);
    size_ += run.count;
}

}  // namespace pw
