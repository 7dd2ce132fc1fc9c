#include "catalog/CatalogReader.h"

namespace pw {

void CatalogReader::feed(int32_t objectId, const std::function<void(const SlottedPage&)>& read) const {
    auto found = file_.systemPageMap.find(objectId);
    if (found == file_.systemPageMap.end()) return;
    PageBuffer buffer;
    for (const PageEntry& entry : found->second) {
        if (stop_.requested()) return;
        if (entry.pageType != kDataPage) continue;
        // The catalog may start at page 0 of a file whose first pages moved.
        if (!store_.read(PagePointer{entry.fileNumber, entry.pageNumber}, buffer, true).ok()) continue;
        read(SlottedPage::parse(buffer.view()));
    }
}

}  // namespace pw
