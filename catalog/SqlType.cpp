#include "catalog/SqlType.h"

namespace pw {

TypeCode typeCodeForSystemType(int id) {
    switch (id) {
        case 127: return TypeCode::BigInt;
        case 173: return TypeCode::Binary;
        case 104: return TypeCode::Bit;
        case 175: return TypeCode::Char;
        case 61: return TypeCode::DateTime;
        case 40: return TypeCode::Date;
        case 41: return TypeCode::Time;
        case 42: return TypeCode::DateTime2;
        case 43: return TypeCode::DateTimeOffset;
        case 56: return TypeCode::Int;
        case 239: return TypeCode::NChar;
        case 231: return TypeCode::NVarChar;
        case 52: return TypeCode::SmallInt;
        case 48: return TypeCode::TinyInt;
        case 36: return TypeCode::UniqueIdentifier;
        case 165: return TypeCode::VarBinary;
        case 167: return TypeCode::VarChar;
        case 99: return TypeCode::NText;
        case 98: return TypeCode::SqlVariant;
        case 60: return TypeCode::Money;
        case 62: return TypeCode::Float;
        case 108: return TypeCode::Numeric;
        case 106: return TypeCode::Decimal;
        case 34: return TypeCode::Image;
        case 35: return TypeCode::Text;
        case 58: return TypeCode::SmallDateTime;
        case 59: return TypeCode::Real;
        case 122: return TypeCode::SmallMoney;
        case 189: return TypeCode::Timestamp;
        case 240: return TypeCode::ClrType;
        case 241: return TypeCode::Xml;
        default: return TypeCode::Unknown;
    }
}

TypeCode typeCodeFor(uint8_t systemTypeId, int32_t userTypeId) {
    TypeCode code = typeCodeForSystemType(systemTypeId);
    if (code != TypeCode::ClrType) return code;
    switch (userTypeId) {
        case systemType::kHierarchyIdUserType: return TypeCode::HierarchyId;
        case systemType::kGeometryUserType: return TypeCode::Geometry;
        case systemType::kGeographyUserType: return TypeCode::Geography;
        default: return TypeCode::ClrType;
    }
}

std::string_view typeCodeName(TypeCode code) {
    switch (code) {
        case TypeCode::BigInt: return "bigint";
        case TypeCode::Binary: return "binary";
        case TypeCode::Bit: return "bit";
        case TypeCode::Char: return "char";
        case TypeCode::DateTime: return "datetime";
        case TypeCode::Date: return "date";
        case TypeCode::Time: return "time";
        case TypeCode::DateTime2: return "datetime2";
        case TypeCode::DateTimeOffset: return "datetimeoffset";
        case TypeCode::Int: return "int";
        case TypeCode::NChar: return "nchar";
        case TypeCode::NVarChar: return "nvarchar";
        case TypeCode::SmallInt: return "smallint";
        case TypeCode::TinyInt: return "tinyint";
        case TypeCode::UniqueIdentifier: return "uniqueidentifier";
        case TypeCode::VarBinary: return "varbinary";
        case TypeCode::VarChar: return "varchar";
        case TypeCode::NText: return "ntext";
        case TypeCode::SqlVariant: return "sql_variant";
        case TypeCode::Money: return "money";
        case TypeCode::Float: return "float";
        case TypeCode::Numeric: return "numeric";
        case TypeCode::Decimal: return "decimal";
        case TypeCode::Image: return "image";
        case TypeCode::Text: return "text";
        case TypeCode::SmallDateTime: return "smalldatetime";
        case TypeCode::Real: return "real";
        case TypeCode::SmallMoney: return "smallmoney";
        case TypeCode::Timestamp: return "timestamp";
        case TypeCode::HierarchyId: return "hierarchyid";
        case TypeCode::Geometry: return "geometry";
        case TypeCode::Geography: return "geography";
        case TypeCode::ClrType: return "varbinary";
        case TypeCode::Xml: return "xml";
        case TypeCode::Unknown: return "";
    }
    return "";
}

std::string_view systemTypeName(uint8_t systemTypeId, int32_t userTypeId) {
    return typeCodeName(typeCodeFor(systemTypeId, userTypeId));
}

bool isFixedLengthType(TypeCode code) {
    switch (code) {
        case TypeCode::BigInt:
        case TypeCode::Binary:
        case TypeCode::Bit:
        case TypeCode::Char:
        case TypeCode::DateTime:
        case TypeCode::Date:
        case TypeCode::Time:
        case TypeCode::DateTime2:
        case TypeCode::DateTimeOffset:
        case TypeCode::Int:
        case TypeCode::NChar:
        case TypeCode::SmallInt:
        case TypeCode::TinyInt:
        case TypeCode::UniqueIdentifier:
        case TypeCode::Money:
        case TypeCode::Float:
        case TypeCode::Numeric:
        case TypeCode::Decimal:
        case TypeCode::SmallDateTime:
        case TypeCode::Real:
        case TypeCode::SmallMoney:
        case TypeCode::Timestamp: return true;
        default: return false;
    }
}

bool isNarrowTextType(TypeCode code) {
    return code == TypeCode::Char || code == TypeCode::VarChar || code == TypeCode::Text;
}

bool isUnicodeTextType(TypeCode code) {
    return code == TypeCode::NChar || code == TypeCode::NVarChar || code == TypeCode::NText;
}

bool isBinaryType(TypeCode code) {
    switch (code) {
        case TypeCode::Binary:
        case TypeCode::VarBinary:
        case TypeCode::Image:
        case TypeCode::Timestamp:
        case TypeCode::HierarchyId:
        case TypeCode::Geometry:
        case TypeCode::Geography:
        case TypeCode::ClrType:
        case TypeCode::Unknown: return true;
        default: return false;
    }
}

uint32_t fixedWidthOf(TypeCode code, int16_t maxLength, uint8_t precision) {
    const uint32_t declared = maxLength > 0 ? uint32_t(maxLength) : 0;
    switch (code) {
        case TypeCode::BigInt:
        case TypeCode::DateTime:
        case TypeCode::Money:
        case TypeCode::Timestamp: return 8;
        case TypeCode::Float: return declared == 4 ? 4 : 8;
        case TypeCode::Int:
        case TypeCode::SmallDateTime:
        case TypeCode::Real:
        case TypeCode::SmallMoney: return 4;
        case TypeCode::SmallInt: return 2;
        case TypeCode::TinyInt: return 1;
        case TypeCode::Date: return 3;
        case TypeCode::UniqueIdentifier: return 16;
        case TypeCode::Time: return declared >= 3 && declared <= 5 ? declared : 5;
        case TypeCode::DateTime2: return declared >= 6 && declared <= 8 ? declared : 8;
        case TypeCode::DateTimeOffset: return declared >= 8 && declared <= 10 ? declared : 10;
        case TypeCode::Decimal:
        case TypeCode::Numeric: {
            if (declared == 5 || declared == 9 || declared == 13 || declared == 17) return declared;
            // A width the catalog lost: the one the precision implies.
            return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
        }
        case TypeCode::Binary:
        case TypeCode::Char:
        case TypeCode::NChar: return declared;
        default: return 0;
    }
}

StoredType parseRowsetTypeInformation(int32_t typeInformation) {
    const uint32_t bits = uint32_t(typeInformation);
    StoredType stored;
    stored.systemTypeId = uint8_t(bits & 0xFF);
    const uint8_t second = uint8_t((bits >> 8) & 0xFF);
    const uint8_t third = uint8_t((bits >> 16) & 0xFF);
    const TypeCode code = typeCodeFor(stored.systemTypeId);
    switch (code) {
        case TypeCode::Decimal:
        case TypeCode::Numeric:
            stored.precision = second;
            stored.scale = third;
            stored.maxLength = int16_t(fixedWidthOf(code, 0, second));
            break;
        case TypeCode::Time:
        case TypeCode::DateTime2:
        case TypeCode::DateTimeOffset: {
            stored.scale = second;
            const int timeBytes = second <= 2 ? 3 : second <= 4 ? 4 : 5;
            stored.maxLength = int16_t(timeBytes + (code == TypeCode::DateTime2        ? 3
                                                    : code == TypeCode::DateTimeOffset ? 5
                                                                                       : 0));
            break;
        }
        case TypeCode::Char:
        case TypeCode::VarChar:
        case TypeCode::NChar:
        case TypeCode::NVarChar:
        case TypeCode::Binary:
        case TypeCode::VarBinary: {
            // The max types record no length.
            const uint32_t length = (bits >> 8) & 0xFFFF;
            const bool variable =
                code == TypeCode::VarChar || code == TypeCode::NVarChar || code == TypeCode::VarBinary;
            stored.maxLength = length == 0xFFFF || (length == 0 && variable) ? int16_t(-1) : int16_t(length);
            break;
        }
        default: stored.maxLength = int16_t(fixedWidthOf(code, 0, 0)); break;
    }
    return stored;
}

int32_t declaredLengthOf(TypeCode code, int16_t maxLength) {
    switch (code) {
        case TypeCode::Binary:
        case TypeCode::VarBinary:
        case TypeCode::Char:
        case TypeCode::VarChar: return maxLength;
        case TypeCode::NChar:
        case TypeCode::NVarChar: return maxLength < 0 ? -1 : maxLength / 2;
        default: return 0;
    }
}

std::string declaredTypeText(TypeCode code, std::string_view typeName, int16_t maxLength, uint8_t precision,
                             uint8_t scale) {
    std::string text(typeName.empty() ? typeCodeName(code) : typeName);
    switch (code) {
        case TypeCode::Binary:
        case TypeCode::VarBinary:
        case TypeCode::Char:
        case TypeCode::VarChar:
        case TypeCode::NChar:
        case TypeCode::NVarChar: {
            int32_t length = declaredLengthOf(code, maxLength);
            text += length < 0 ? std::string("(max)") : "(" + std::to_string(length) + ")";
            break;
        }
        case TypeCode::Decimal:
        case TypeCode::Numeric: text += "(" + std::to_string(precision) + "," + std::to_string(scale) + ")"; break;
        case TypeCode::Time:
        case TypeCode::DateTime2:
        case TypeCode::DateTimeOffset: text += "(" + std::to_string(scale) + ")"; break;
        case TypeCode::ClrType:
            text += maxLength < 0 ? std::string("(max)") : "(" + std::to_string(maxLength) + ")";
            break;
        default: break;
    }
    return text;
}

}  // namespace pw
