#pragma once
// The order of values in a sorted record list: by their typed payload, not
// their text (9 before 10, 1999-12-31 before 2000-01-01, 0.5 before 2).
//
//   NULL first · numbers (bit, integers, decimal, money, real, float) by
//   value, across their kinds · each date and time kind by its parts,
//   fractions brought to one scale · text and xml by their UTF-8 bytes with
//   ASCII letters compared without case, then by the bytes as they are ·
//   GUIDs, binary data and unread or undecodable values by their bytes.
// Values of different kinds that are not both numbers are ordered by kind.

#include <cstdint>
#include <vector>

#include "rows/RowBatch.h"
#include "values/NumberKind.h"

namespace pw {

// The number a value of a number kind stands for (0 for other kinds).
long double numberOf(const Value& value);

// < 0, 0 or > 0 as `a` sorts before, with or after `b`.
int compareValues(const Value& a, const Value& b);

// The indices 0 .. rows.size()-1 of `rows`, stably ordered by the values
// at `valueIndex` (descending: the reverse order, ties kept in row order).
std::vector<uint32_t> sortedOrder(const RowBatch& rows, size_t valueIndex, bool descending);
// The same over a subset of the rows, given by index.
void sortIndices(const RowBatch& rows, std::vector<uint32_t>& indices, size_t valueIndex, bool descending);

}  // namespace pw
