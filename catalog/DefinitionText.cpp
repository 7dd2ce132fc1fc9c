#include "catalog/DefinitionText.h"

#include "base/Utf16.h"

namespace pw {
namespace {

// Code points of bytes 0x80-0x9F in Windows code page 1252 (0 where the
// code page leaves the byte undefined: it then stands for itself).
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string ansiText(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (uint8_t byte : bytes) {
        uint32_t codePoint = byte;
        if (byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] != 0) codePoint = kCp1252High[byte - 0x80];
        appendUtf8(out, codePoint);
    }
    return out;
}

void appendPiece(std::string& text, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    bool wide = false;
    for (size_t i = 1; i < bytes.size() && !wide; ++i) wide = bytes[i] == 0;
    if (wide) {
        text += utf16leToUtf8(bytes);
        return;
    }
    std::string piece = ansiText(bytes);
    if (piece != text) text += piece;
}

}  // namespace

std::string definitionTextFor(const std::vector<DefinitionRow>& rows, int32_t objectId) {
    std::string text;
    for (const DefinitionRow& row : rows)
        if (row.objectId == objectId) appendPiece(text, row.bytes);
    return text;
}

std::string definitionTextFor(const std::vector<DefinitionRow>& rows, int32_t objectId, int32_t subId) {
    std::string text;
    for (const DefinitionRow& row : rows)
        if (row.objectId == objectId && row.subId == subId) appendPiece(text, row.bytes);
    return text;
}

}  // namespace pw
