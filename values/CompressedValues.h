#pragma once
// One column value of a row- or page-compressed record turned back into
// the bytes the ordinary record format keeps for it, so that it decodes
// exactly as a value of an uncompressed record.
//
// Row compression stores each value in as few bytes as it needs:
// - integers and the types built on integers (bigint, int, smallint,
//   money, smallmoney, datetime, smalldatetime, date, time, datetime2,
//   datetimeoffset): big-endian, with the sign bit inverted, leading bytes
//   dropped; zero takes no bytes at all;
// - float and real: big-endian with the trailing zero bytes dropped;
// - decimal and numeric: the variable-length decimal form;
// - char, nchar, binary: without their trailing blanks (or zero bytes);
// - nchar and nvarchar: Unicode compression (SCSU) when that is shorter,
//   which gives an odd byte count; an even count is plain UTF-16.
// Everything else (tinyint, bit, uniqueidentifier, varchar, varbinary …)
// keeps its bytes. The result never exceeds the type's declared width.

#include <cstdint>
#include <vector>

#include "catalog/SqlType.h"
#include "storage/ByteReader.h"

namespace pw {

// What a column needs to be re-expanded.
struct CompressedColumnType {
    TypeCode code = TypeCode::Unknown;
    uint32_t width = 0;  // the ordinary fixed width; 0 for variable-length types
    uint8_t precision = 0;
    uint8_t scale = 0;
};

// The ordinary bytes of `stored` (which may be empty: the CD code
// "empty", meaning zero, blanks or an empty string), written to `out`.
void expandCompressedValue(Bytes stored, const CompressedColumnType& type, std::vector<uint8_t>& out);

// The variable-length decimal form turned into the fixed decimal form of
// precision/scale (sign byte 1 positive or 0 negative, then the magnitude
// times 10^scale as a little-endian integer of 4, 8, 12 or 16 bytes). False
// when the bytes do not hold such a number.
bool expandVarDecimal(Bytes stored, uint8_t precision, uint8_t scale, std::vector<uint8_t>& out);

}  // namespace pw
