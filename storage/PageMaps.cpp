#include "storage/PageMaps.h"

namespace pw {

uint64_t pagesIn(const PageMap& map) {
    uint64_t count = 0;
    for (const auto& [objectId, pages] : map) count += pages.size();
    return count;
}

}  // namespace pw
