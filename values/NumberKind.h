#pragma once
// The kinds of value that are numbers (bit, integers, decimal, money, real,
// float): compared by value across their kinds, written as number literals.

#include "values/Value.h"

namespace pw {

inline bool isNumberKind(ValueKind kind) {
    switch (kind) {
        case ValueKind::Boolean:
        case ValueKind::Integer:
        case ValueKind::Real:
        case ValueKind::Float:
        case ValueKind::Decimal:
        case ValueKind::Money: return true;
        default: return false;
    }
}

}  // namespace pw
