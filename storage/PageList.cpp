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

}  // namespace pw
