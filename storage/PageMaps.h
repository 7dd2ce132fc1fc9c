#pragma once
// What the whole-file mapping pass learns: every page of every file the
// database has, attributed to the object id in its header.

#include <cstdint>
#include <map>

#include "storage/PageList.h"

namespace pw {

// Object id (header bytes 24-27) -> pages, in file order.
using PageMap = std::map<int32_t, PageList>;

struct PageMaps {
    // Pages whose header object id is 1-100 and index id below 256, any type.
    PageMap system;
    // Pages of type 1 (data) with object id > 0.
    PageMap data;
    // Pages of type 10 (IAM) with object id > 0.
    PageMap iam;
    // Every page met, by page type.
    std::map<int32_t, uint64_t> typeCounts;
    // Pages whose header names their own position (a database's pages).
    uint64_t recognizedPages = 0;
    // Stop ended the pass before the last page.
    bool stopped = false;
};

// The number of pages in all lists of `map`.
uint64_t pagesIn(const PageMap& map);

}  // namespace pw
