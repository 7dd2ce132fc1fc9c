#include "storage/backup/MtfBlock.h"

#include <cstdio>

#include "base/Utf16.h"

namespace pw {

std::string formatMtfTag(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = char((tag >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

uint16_t mtfChecksum(Bytes bytes, size_t words) {
    uint16_t sum = 0;
    for (size_t i = 0; i < words; ++i) sum ^= readU16(bytes, 2 * i);
    return sum;
}

bool isMtfBlockHeader(Bytes header) {
    if (header.size() < mtf::kBlockHeaderSize) return false;
    for (size_t i = 0; i < 4; ++i) {
        uint8_t c = header[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    // A stream header followed by another one XORs to zero just as well; its
    // length sits where a block has its first-stream offset, which is never
    // inside the block header.
    if (readU16(header, mtf::kFirstStreamOffset) < mtf::kBlockHeaderSize) return false;
    return mtfChecksum(header, mtf::kBlockChecksum / 2) == readU16(header, mtf::kBlockChecksum);
}

MtfStreamHeader parseMtfStreamHeader(Bytes header) {
    MtfStreamHeader parsed;
    if (header.size() < mtf::kStreamHeaderSize) return parsed;
    parsed.id = readU32(header, 0);
    parsed.length = readU64(header, mtf::kStreamLength);
    parsed.checksumOk = mtfChecksum(header, mtf::kStreamChecksum / 2) == readU16(header, mtf::kStreamChecksum);
    return parsed;
}

bool MtfDate::valid() const {
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 &&
           second < 60;
}

MtfDate parseMtfDate(Bytes bytes, size_t offset) {
    MtfDate date;
    if (!fits(bytes, offset, 5)) return date;
    uint64_t packed = 0;
    for (size_t i = 0; i < 5; ++i) packed = (packed << 8) | bytes[offset + i];
    date.year = int(packed >> 26);
    date.month = int((packed >> 22) & 0x0F);
    date.day = int((packed >> 17) & 0x1F);
    date.hour = int((packed >> 12) & 0x1F);
    date.minute = int((packed >> 6) & 0x3F);
    date.second = int(packed & 0x3F);
    return date;
}

std::string formatMtfDate(const MtfDate& date) {
    if (!date.valid()) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                  date.minute, date.second);
    return text;
}

std::string parseMtfString(Bytes block, size_t addressOffset, uint8_t stringType) {
    uint16_t size = readU16(block, addressOffset);
    uint16_t offset = readU16(block, addressOffset + 2);
    if (size == 0 || !fits(block, offset, size)) return {};
    Bytes text = block.subspan(offset, size);
    if (stringType == 2) {
        size_t units = text.size() / 2;
        size_t end = 0;
        while (end < units && readU16(text, 2 * end) != 0) ++end;
        return utf16leToUtf8(text.first(2 * end));
    }
    std::string single;
    for (uint8_t c : text) {
        if (c == 0) break;
        single += char(c);
    }
    return single;
}

}  // namespace pw
