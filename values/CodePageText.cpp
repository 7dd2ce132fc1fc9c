#include "values/CodePageText.h"

#include <cstring>

#include <iconv.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>

#include "base/Utf16.h"

namespace pw {
namespace {

constexpr int32_t kSupported[] = {437,  850,  874,  932,  936,  949,  950,  1250, 1251,
                                  1252, 1253, 1254, 1255, 1256, 1257, 1258, 65001};

const char* iconvName(int32_t codePage) {
    switch (codePage) {
        case 437: return "CP437";
        case 850: return "CP850";
        case 874: return "CP874";
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 1250: return "CP1250";
        case 1251: return "CP1251";
        case 1252: return "CP1252";
        case 1253: return "CP1253";
        case 1254: return "CP1254";
        case 1255: return "CP1255";
        case 1256: return "CP1256";
        case 1257: return "CP1257";
        case 1258: return "CP1258";
        default: return nullptr;
    }
}

bool isDoubleByte(int32_t codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

// One converted character: its UTF-8 bytes (up to 3, every code page here
// stays in the BMP) and their count; count 0 marks a byte that cannot be
// decoded.
struct Utf8Slot {
    std::array<char, 3> bytes{};
    uint8_t length = 0;
};

Utf8Slot slotFor(uint32_t codePoint) {
    Utf8Slot slot;
    std::string utf8;
    appendUtf8(utf8, codePoint);
    slot.length = uint8_t(std::min<size_t>(utf8.size(), slot.bytes.size()));
    std::copy_n(utf8.data(), slot.length, slot.bytes.data());
    return slot;
}

// ---- conversions with iconv, used only while building a table -------------

// iconv_open's failure value, (iconv_t)-1 by its contract.
// NOLINTNEXTLINE(performance-no-int-to-ptr): the iconv API defines the sentinel as a cast of -1.
const iconv_t kNoConverter = iconv_t(-1);

class Converter {
public:
    explicit Converter(int32_t codePage) {
        const char* name = iconvName(codePage);
        cd_ = name ? iconv_open("UTF-32LE", name) : kNoConverter;
    }
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != kNoConverter; }

    enum class Result { Character, Incomplete, Invalid };
    // Converts exactly `length` bytes into one code point.
    Result convert(const uint8_t* bytes, size_t length, uint32_t& codePoint) {
        if (!ok()) return Result::Invalid;
        char input[4];
        std::copy_n(reinterpret_cast<const char*>(bytes), length, input);
        char output[32];
        char* in = input;
        size_t inLeft = length;
        char* outPtr = output;
        size_t outLeft = sizeof(output);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        int error = errno;
        iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);  // flush a held-back base character
        if (result == size_t(-1)) return error == EINVAL ? Result::Incomplete : Result::Invalid;
        if (inLeft != 0 || outPtr - output != 4) return Result::Invalid;  // none or several characters
        codePoint = uint32_t(uint8_t(output[0])) | (uint32_t(uint8_t(output[1])) << 8) |
                    (uint32_t(uint8_t(output[2])) << 16) | (uint32_t(uint8_t(output[3])) << 24);
        return codePoint <= 0xFFFF ? Result::Character : Result::Invalid;
    }

private:
    iconv_t cd_ = kNoConverter;
};

// A byte the code page leaves undefined: the C1 control of the same number
// in 0x80-0x9F (what Windows makes of it), nothing from 0xA0 on.
Utf8Slot undefinedByte(uint8_t byte) { return byte < 0xA0 ? slotFor(byte) : Utf8Slot{}; }

// ---- the tables -------------------------------------------------------------

struct SingleByteTable {
    std::array<Utf8Slot, 256> slots{};
};

struct DoubleByteTable {
    std::array<Utf8Slot, 256> singles{};  // length 0: a lead byte or an invalid byte
    std::array<bool, 256> lead{};
    std::array<uint16_t, 65536> pairs{};  // lead << 8 | trail -> code point; 0: unassigned
};

std::unique_ptr<SingleByteTable> buildSingleByteTable(int32_t codePage) {
    auto table = std::make_unique<SingleByteTable>();
    Converter converter(codePage);
    for (int b = 0; b < 256; ++b) {
        uint8_t byte = uint8_t(b);
        uint32_t codePoint = 0;
        if (b < 0x80) table->slots[size_t(b)] = slotFor(uint32_t(b));
        else if (converter.convert(&byte, 1, codePoint) == Converter::Result::Character)
            table->slots[size_t(b)] = slotFor(codePoint);
        else table->slots[size_t(b)] = undefinedByte(byte);
    }
    return table;
}

std::unique_ptr<DoubleByteTable> buildDoubleByteTable(int32_t codePage) {
    auto table = std::make_unique<DoubleByteTable>();
    Converter converter(codePage);
    for (int b = 0; b < 256; ++b) {
        uint8_t byte = uint8_t(b);
        uint32_t codePoint = 0;
        if (b < 0x80) {
            table->singles[size_t(b)] = slotFor(uint32_t(b));
            continue;
        }
        switch (converter.convert(&byte, 1, codePoint)) {
            case Converter::Result::Character: table->singles[size_t(b)] = slotFor(codePoint); break;
            case Converter::Result::Incomplete: table->lead[size_t(b)] = true; break;
            case Converter::Result::Invalid: table->singles[size_t(b)] = undefinedByte(byte); break;
        }
    }
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!table->lead[size_t(lead)]) continue;
        // Trail bytes of these pages lie in 0x40-0xFE.
        for (int trail = 0x40; trail < 0xFF; ++trail) {
            const uint8_t pair[2] = {uint8_t(lead), uint8_t(trail)};
            uint32_t codePoint = 0;
            if (converter.convert(pair, 2, codePoint) == Converter::Result::Character && codePoint != 0)
                table->pairs[size_t(lead << 8 | trail)] = uint16_t(codePoint);
        }
    }
    return table;
}

// One table per code page, built at its first use and kept for the life of
// the process; readers only load the published pointer.
template <typename Table>
const Table& tableFor(int32_t codePage, std::atomic<const Table*>& slot, std::unique_ptr<Table> (*build)(int32_t)) {
    const Table* table = slot.load(std::memory_order_acquire);
    if (table != nullptr) return *table;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    table = slot.load(std::memory_order_relaxed);
    if (table == nullptr) {
        table = build(codePage).release();
        slot.store(table, std::memory_order_release);
    }
    return *table;
}

const SingleByteTable& singleByteTable(int32_t codePage) {
    // 437, 850, 874, 1250-1258.
    static std::atomic<const SingleByteTable*> tables[12] = {};
    size_t slot = codePage == 437 ? 9 : codePage == 850 ? 10 : codePage == 874 ? 11 : size_t(codePage - 1250);
    return tableFor(codePage, tables[slot], &buildSingleByteTable);
}

const DoubleByteTable& doubleByteTable(int32_t codePage) {
    static std::atomic<const DoubleByteTable*> tables[4] = {};
    size_t slot = codePage == 932 ? 0 : codePage == 936 ? 1 : codePage == 949 ? 2 : 3;
    return tableFor(codePage, tables[slot], &buildDoubleByteTable);
}

void appendSlot(std::string& out, const Utf8Slot& slot) { out.append(slot.bytes.data(), slot.length); }

void appendReplacement(std::string& out, TextDecodeResult& result) {
    out.append("\xEF\xBF\xBD");
    ++result.replaced;
}

TextDecodeResult appendSingleByte(std::string& out, Bytes bytes, int32_t codePage) {
    TextDecodeResult result;
    const SingleByteTable& table = singleByteTable(codePage);
    for (uint8_t b : bytes) {
        const Utf8Slot& slot = table.slots[b];
        if (slot.length == 0) appendReplacement(out, result);
        else appendSlot(out, slot);
    }
    return result;
}

TextDecodeResult appendDoubleByte(std::string& out, Bytes bytes, int32_t codePage) {
    TextDecodeResult result;
    const DoubleByteTable& table = doubleByteTable(codePage);
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
        } else if (!table.lead[b]) {
            const Utf8Slot& slot = table.singles[b];
            if (slot.length == 0) appendReplacement(out, result);
            else appendSlot(out, slot);
            ++i;
        } else if (bytes.size() - i < 2) {
            appendReplacement(out, result);  // a lead byte cut off at the end
            ++i;
        } else {
            uint8_t trail = bytes[i + 1];
            uint16_t codePoint = table.pairs[size_t(b) << 8 | trail];
            if (codePoint != 0) {
                appendUtf8(out, codePoint);
                i += 2;
            } else {
                appendReplacement(out, result);
                // An ASCII byte after the lead byte is text of its own.
                i += trail < 0x80 ? 1 : 2;
            }
        }
    }
    return result;
}

// The length of the valid UTF-8 sequence at `i`, or 0 with `bad` set to the
// length of its maximal invalid subpart (at least 1).
size_t utf8SequenceAt(Bytes bytes, size_t i, size_t& bad) {
    uint8_t b = bytes[i];
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b == 0xE0) length = 3, low = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) length = 3;
    else if (b == 0xED) length = 3, high = 0x9F;  // no surrogates
    else if (b == 0xF0) length = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) length = 4;
    else if (b == 0xF4) length = 4, high = 0x8F;  // nothing past U+10FFFF
    bad = 1;
    if (length == 0) return 0;
    for (size_t k = 1; k < length; ++k) {
        if (bytes.size() - i <= k) return 0;  // cut off: the bytes so far are one subpart
        uint8_t c = bytes[i + k];
        bool inRange = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!inRange) return 0;
        bad = k + 1;
    }
    return length;
}

TextDecodeResult appendUtf8Checked(std::string& out, Bytes bytes) {
    TextDecodeResult result;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] < 0x80) {
            out.push_back(char(bytes[i]));
            ++i;
            continue;
        }
        size_t bad = 1;
        size_t length = utf8SequenceAt(bytes, i, bad);
        if (length == 0) {
            appendReplacement(out, result);
            i += bad;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        i += length;
    }
    return result;
}

}  // namespace

bool isAsciiText(Bytes bytes) {
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; n > 0; --n, ++p)
        if (*p >= 0x80) return false;
    return true;
}

std::span<const int32_t> supportedCodePages() { return kSupported; }

bool isSupportedCodePage(int32_t codePage) {
    return std::binary_search(std::begin(kSupported), std::end(kSupported), codePage);
}

TextDecodeResult appendCodePageText(std::string& out, Bytes bytes, int32_t codePage) {
    if (isAsciiText(bytes)) {
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return {};
    }
    if (codePage == kUtf8CodePage) return appendUtf8Checked(out, bytes);
    if (isDoubleByte(codePage)) return appendDoubleByte(out, bytes, codePage);
    return appendSingleByte(out, bytes, isSupportedCodePage(codePage) ? codePage : kDefaultCodePage);
}

std::string decodeCodePage(Bytes bytes, int32_t codePage) {
    std::string out;
    out.reserve(bytes.size());
    appendCodePageText(out, bytes, codePage);
    return out;
}

}  // namespace pw
