// The identity seed and increment of a column. 2005 format: the identity
// value blob (variable column 1 of syscolpars), whose layout depends on the
// column's type: 2-byte values for smallint and tinyint, 4-byte values for
// int, 8-byte values for bigint and decimal. SQL Server 2000: syscolumns'
// autoval, three values of the column's own width, then one byte: the last
// value given, the seed and the increment ("0x0E00 0100 0100 82": smallint,
// last 14, identity(1,1)).

#include <cinttypes>
#include <cstdio>

#include "catalog/readers/SystemTableReaders.h"

namespace pw::catalog {
namespace {

int64_t valueAt(Bytes blob, size_t offset, size_t width) {
    switch (width) {
        case 1: return readU8(blob, offset);
        case 2: return readI16(blob, offset);
        case 4: return readI32(blob, offset);
        default: return readI64(blob, offset);
    }
}

std::string identityText(int64_t seed, int64_t increment) {
    char text[64];
    std::snprintf(text, sizeof text, "identity(%" PRId64 ",%" PRId64 ")", seed, increment);
    return text;
}

}  // namespace

std::string identityTextFor(Bytes blob) {
    size_t length = blob.size();
    int64_t seed = 1;
    int64_t increment = 1;
    if (length >= 24) {
        if (valueAt(blob, 4, 4) != 0) {
            seed = valueAt(blob, 8, 4);
            increment = valueAt(blob, 4, 4);
        } else if (valueAt(blob, 0, 4) != 0) {
            seed = valueAt(blob, 16, 8);
            increment = valueAt(blob, 8, 8);
        } else {
            seed = valueAt(blob, 8, 4);
            increment = 0;
        }
    } else if (length >= 12) {
        seed = valueAt(blob, 8, 4);
        increment = valueAt(blob, 4, 4);
    } else if (length >= 6) {
        seed = valueAt(blob, 4, 2);
        increment = valueAt(blob, 2, 2);
    }
    if (seed == 0) seed = 1;
    return identityText(seed, increment);
}

std::string legacyIdentityTextFor(Bytes autoValue, int16_t columnLength) {
    if (columnLength != 1 && columnLength != 2 && columnLength != 4 && columnLength != 8) return {};
    const size_t width = size_t(columnLength);
    if (autoValue.size() != 3 * width + 1) return {};
    return identityText(valueAt(autoValue, width, width), valueAt(autoValue, 2 * width, width));
}

}  // namespace pw::catalog
