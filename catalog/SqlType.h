#pragma once
// The SQL Server data types as the engine knows them: the decoder's type
// code for a column (from its system type id and, for the CLR types, its
// user type id), the T-SQL names, the storage widths and how a declared
// length is written. The one home of type names.

#include <cstdint>
#include <string>
#include <string_view>

namespace pw {

// The decoder's type code.
enum class TypeCode : int32_t {
    BigInt = 0,
    Binary = 1,
    Bit = 2,
    Char = 3,
    DateTime = 4,
    Date = 5,
    Time = 6,
    DateTime2 = 7,
    DateTimeOffset = 8,
    Int = 9,
    NChar = 10,
    NVarChar = 11,
    SmallInt = 13,
    TinyInt = 14,
    UniqueIdentifier = 15,
    VarBinary = 16,
    VarChar = 17,
    NText = 19,
    SqlVariant = 20,
    Money = 21,
    Float = 22,
    Numeric = 23,
    Decimal = 24,
    Image = 25,
    Text = 26,
    SmallDateTime = 27,
    Real = 28,
    SmallMoney = 29,
    Timestamp = 30,
    HierarchyId = 31,
    Geometry = 32,
    ClrType = 33,
    Xml = 34,
    Geography = 35,
    Unknown = 36,
};

namespace systemType {
constexpr uint8_t kImage = 34;
constexpr uint8_t kText = 35;
constexpr uint8_t kUniqueIdentifier = 36;
constexpr uint8_t kDate = 40;
constexpr uint8_t kTime = 41;
constexpr uint8_t kDateTime2 = 42;
constexpr uint8_t kDateTimeOffset = 43;
constexpr uint8_t kTinyInt = 48;
constexpr uint8_t kSmallInt = 52;
constexpr uint8_t kInt = 56;
constexpr uint8_t kSmallDateTime = 58;
constexpr uint8_t kReal = 59;
constexpr uint8_t kMoney = 60;
constexpr uint8_t kDateTime = 61;
constexpr uint8_t kFloat = 62;
constexpr uint8_t kSqlVariant = 98;
constexpr uint8_t kNText = 99;
constexpr uint8_t kBit = 104;
constexpr uint8_t kDecimal = 106;
constexpr uint8_t kNumeric = 108;
constexpr uint8_t kSmallMoney = 122;
constexpr uint8_t kBigInt = 127;
constexpr uint8_t kVarBinary = 165;
constexpr uint8_t kVarChar = 167;
constexpr uint8_t kBinary = 173;
constexpr uint8_t kChar = 175;
constexpr uint8_t kTimestamp = 189;
constexpr uint8_t kNVarChar = 231;
constexpr uint8_t kNChar = 239;
constexpr uint8_t kClr = 240;  // hierarchyid, geometry, geography and user CLR types
constexpr uint8_t kXml = 241;
constexpr uint8_t kSysName = 231;  // sysname is nvarchar(128) under user type 256
// User type ids of the CLR types the server ships.
constexpr int32_t kHierarchyIdUserType = 128;
constexpr int32_t kGeometryUserType = 129;
constexpr int32_t kGeographyUserType = 130;
}  // namespace systemType

// The type code of a column of system type `systemTypeId`; `userTypeId`
// tells the CLR types apart. Unknown ids give TypeCode::Unknown.
TypeCode typeCodeFor(uint8_t systemTypeId, int32_t userTypeId = 0);
// The same, from the system type id alone (CLR types are ClrType).
TypeCode typeCodeForSystemType(int systemTypeId);

// "int", "nvarchar", "hierarchyid" …: the T-SQL name of a type code
// ("" for Unknown).
std::string_view typeCodeName(TypeCode code);
// The T-SQL name of a system type id; CLR types by their user type id
// ("hierarchyid", "geometry", "geography"; other CLR types: "varbinary").
std::string_view systemTypeName(uint8_t systemTypeId, int32_t userTypeId = 0);

// Types whose values take a fixed number of bytes in the fixed part of a
// record (bit shares bytes with up to seven other bit columns).
bool isFixedLengthType(TypeCode code);
// Character types decoded through a code page (char, varchar, text).
bool isNarrowTextType(TypeCode code);
// Unicode character types (nchar, nvarchar, ntext).
bool isUnicodeTextType(TypeCode code);
// Types whose values are shown and exported as bytes.
bool isBinaryType(TypeCode code);

// The bytes a fixed-length type takes, from its catalog max length where
// the type's width depends on it (binary, char, nchar, decimal, time …);
// 0 for variable-length types and for bit.
uint32_t fixedWidthOf(TypeCode code, int16_t maxLength, uint8_t precision);

// A column's type as the rowset column table records it (sysrscols "ti"):
// the system type id in bits 0-7; then, by type, the precision (bits 8-15)
// and scale (16-23) of decimal and numeric, the scale (8-15) of time,
// datetime2 and datetimeoffset, or the maximum length in bytes (8-23; 0
// for the max types) of the character and binary types.
struct StoredType {
    uint8_t systemTypeId = 0;
    int16_t maxLength = 0;
    uint8_t precision = 0;
    uint8_t scale = 0;
};
StoredType parseRowsetTypeInformation(int32_t typeInformation);

// The length as declared in T-SQL, in the type's own units: characters for
// nchar/nvarchar (half the bytes), bytes otherwise; -1 for "max"; 0 for
// types declared without a length.
int32_t declaredLengthOf(TypeCode code, int16_t maxLength);

// The T-SQL type of a column: "nvarchar(40)", "decimal(10,2)",
// "varbinary(max)", "datetime2(7)", "float", "int". `typeName` is the name
// to write (a system type's name; empty: taken from the type code).
std::string declaredTypeText(TypeCode code, std::string_view typeName, int16_t maxLength, uint8_t precision,
                             uint8_t scale);

}  // namespace pw
