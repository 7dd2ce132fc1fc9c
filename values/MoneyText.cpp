#include "values/MoneyText.h"

#include <charconv>

namespace pw {

char* putMoneyText(char* p, int64_t tenThousandths) {
    // Negate through unsigned arithmetic so that the smallest value has a text.
    bool negative = tenThousandths < 0;
    uint64_t magnitude = negative ? 0 - uint64_t(tenThousandths) : uint64_t(tenThousandths);
    if (negative) *p++ = '-';
    p = std::to_chars(p, p + 24, magnitude / 10000).ptr;
    uint32_t fraction = uint32_t(magnitude % 10000);
    *p++ = '.';
    *p++ = char('0' + fraction / 1000);
    *p++ = char('0' + fraction / 100 % 10);
    *p++ = char('0' + fraction / 10 % 10);
    *p++ = char('0' + fraction % 10);
    return p;
}

}  // namespace pw
