#include "presentation/ValueOrder.h"

#include <algorithm>
#include <numeric>

namespace pw {
namespace {

constexpr int kFractionScale = 7;  // 100-nanosecond units, the finest scale of time types

int sign(long double a, long double b) { return a < b ? -1 : (a > b ? 1 : 0); }
template <typename T>
int order(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

long double powerOfTen(int exponent) {
    long double result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

int compareDecimals(const Value& a, const Value& b) {
    const bool aNegative = a.negative && a.magnitude() != 0;
    const bool bNegative = b.negative && b.magnitude() != 0;
    if (aNegative != bNegative) return aNegative ? -1 : 1;
    const int magnitudes = order(a.magnitude(), b.magnitude());
    return aNegative ? -magnitudes : magnitudes;
}

int compareNumbers(const Value& a, const Value& b) {
    if (a.kind == b.kind) {
        switch (a.kind) {
            case ValueKind::Boolean:
            case ValueKind::Integer:
            case ValueKind::Money: return order(a.integer, b.integer);
            case ValueKind::Real:
            case ValueKind::Float: return order(a.floating, b.floating);
            case ValueKind::Decimal:
                if (a.scale == b.scale) return compareDecimals(a, b);
                break;
            default: break;
        }
    }
    return sign(numberOf(a), numberOf(b));
}

// A fraction of `scale` digits as 10^-7 units.
uint64_t fractionTicks(int64_t units, uint8_t scale) {
    uint64_t value = uint64_t(units);
    for (int s = scale; s < kFractionScale; ++s) value *= 10;
    return value;
}

int compareBytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

unsigned char foldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

int compareTexts(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        unsigned char x = foldAscii(static_cast<unsigned char>(a[i]));
        unsigned char y = foldAscii(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return compareBytes(a, b);
}

}  // namespace

long double numberOf(const Value& value) {
    switch (value.kind) {
        case ValueKind::Boolean:
        case ValueKind::Integer: return static_cast<long double>(value.integer);
        case ValueKind::Money: return static_cast<long double>(value.integer) / 10000;
        case ValueKind::Real:
        case ValueKind::Float: return value.floating;
        case ValueKind::Decimal: {
            long double magnitude = static_cast<long double>(value.magnitude()) / powerOfTen(value.scale);
            return value.negative ? -magnitude : magnitude;
        }
        default: return 0;
    }
}

int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isNumberKind(a.kind) && isNumberKind(b.kind)) return compareNumbers(a, b);
    if (a.kind != b.kind) return order(int(a.kind), int(b.kind));
    switch (a.kind) {
        case ValueKind::Date: return order(a.days, b.days);
        case ValueKind::Time: return order(fractionTicks(a.integer, a.scale), fractionTicks(b.integer, b.scale));
        case ValueKind::DateTime:
        case ValueKind::SmallDateTime:
            if (a.days != b.days) return order(a.days, b.days);
            return order(a.integer, b.integer);
        case ValueKind::DateTime2:
        case ValueKind::DateTimeOffset:
            if (a.days != b.days) return order(a.days, b.days);
            return order(fractionTicks(a.integer, a.scale), fractionTicks(b.integer, b.scale));
        case ValueKind::Text:
        case ValueKind::Xml: return compareTexts(a.bytes, b.bytes);
        default: return compareBytes(a.bytes, b.bytes);
    }
}

void sortIndices(const RowBatch& rows, std::vector<uint32_t>& indices, size_t valueIndex, bool descending) {
    if (valueIndex >= rows.columnCount()) return;
    std::stable_sort(indices.begin(), indices.end(), [&](uint32_t x, uint32_t y) {
        const int c = compareValues(rows.row(x)[valueIndex], rows.row(y)[valueIndex]);
        return descending ? c > 0 : c < 0;
    });
}

std::vector<uint32_t> sortedOrder(const RowBatch& rows, size_t valueIndex, bool descending) {
    std::vector<uint32_t> indices(rows.size());
    std::iota(indices.begin(), indices.end(), 0u);
    sortIndices(rows, indices, valueIndex, descending);
    return indices;
}

}  // namespace pw
