#include "catalog/CatalogReader.h"

namespace pw {

bool isSystemTableDataPage(const PageHeader& header, int32_t objectId) {
    return header.pageType == kDataPage && header.objectId == objectId && header.indexId < kFirstUserIndexId;
}

void CatalogReader::feed(int32_t objectId, const std::function<void(const SlottedPage&)>& read) const {
    auto found = systemPages_.find(objectId);
    if (found == systemPages_.end()) return;
    PageBuffer buffer;
    for (const PageEntry& entry : found->second) {
        if (stop_.requested()) return;
        if (entry.pageType != kDataPage) continue;
        // The catalog may start at page 0 of a file whose first pages moved.
        const PagePointer pointer{entry.fileNumber, entry.pageNumber};
        const PageRead pageRead = store_.readUnrecorded(pointer, buffer, true);
        if (!pageRead.ok()) {
            store_.recordDamage(pointer, pageRead);
            continue;
        }
        SlottedPage page = SlottedPage::parse(buffer.view());
        if (!isSystemTableDataPage(page.header(), objectId)) continue;  // not the table's: no damage of it
        store_.recordDamage(pointer, pageRead);
        read(page);
    }
}

}  // namespace pw
