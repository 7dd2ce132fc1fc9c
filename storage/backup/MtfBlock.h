#pragma once
// Microsoft Tape Format structures as a SQL Server backup uses them.
//
// Descriptor block (52-byte common header, little-endian):
//   0 type (4 ASCII letters: TAPE, SFMB, SSET, VOLB, MSCI, MSDA, MSTL, MSLS,
//   ESET, ...) · 4 attributes · 8 offset of the first stream (u16) · 12
//   displayable size · 20 format logical address · 36 control block id ·
//   48 string type (2 = UTF-16) · 50 checksum: XOR of the 25 words before it.
// Streams follow the descriptor at the first-stream offset: a 22-byte header
//   0 stream id (4 ASCII) · 4 file-system attributes · 6 media attributes ·
//   8 length (u64) · 16 encryption · 18 compression · 20 checksum: XOR of
//   the 10 words before it
// then `length` bytes of data padded to a multiple of 4. The SPAD stream pads
// the block to its end; the next descriptor block follows it.
//
// Fields of particular blocks read here:
//   TAPE: 64 soft-filemark block size in 512-byte units (u16); 0x4C the
//         media password (tape address: u16 size, u16 offset). SQL Server
//         writes a RAID stream into the TAPE block whose data hold 0 the
//         16-byte media set identifier, 20 the media family count (u16) and
//         24 the family sequence number (u16). The block's variable fields
//         come before that stream: with a 16-byte media password its data
//         start at 0xB2 instead of 0xA2, so the stream is found by walking
//         the block's streams, never at a fixed offset.
//   SSET: 52 attributes (4 = full/normal, 8 = differential, 0x10 =
//         incremental); 62 data set number (u16); 64 data set name and 76 user
//         name (tape addresses: u16 size, u16 offset from the block start);
//         88 media write date (5 bytes); 0x64 the set's 16-byte
//         identifier (a differential names its base by it); 93 software
//         major, 94 minor version;
//         95 time zone in quarter hours (i8).

#include <cstdint>
#include <optional>
#include <string>

#include "storage/ByteReader.h"

namespace pw {

namespace mtf {
constexpr size_t kBlockHeaderSize = 52;
constexpr size_t kBlockChecksum = 50;
constexpr size_t kBlockAttributes = 4;
constexpr size_t kFirstStreamOffset = 8;
constexpr size_t kStringType = 48;
constexpr size_t kStreamHeaderSize = 22;
constexpr size_t kStreamLength = 8;
constexpr size_t kStreamChecksum = 20;

constexpr size_t kTapeSoftFilemarkUnits = 64;
// In the data of the TAPE block's RAID stream.
constexpr size_t kRaidMediaSetId = 0;
constexpr size_t kRaidMediaSetIdSize = 16;
constexpr size_t kRaidFamilyCount = 20;
constexpr size_t kRaidFamilySequence = 24;
constexpr size_t kRaidMinimumSize = 26;
constexpr size_t kSoftFilemarkUnit = 512;

constexpr size_t kSetAttributes = 52;
constexpr size_t kSetNumber = 62;
constexpr size_t kSetName = 64;
constexpr size_t kSetDescription = 68;
constexpr size_t kSetUserName = 76;
constexpr size_t kSetWriteDate = 88;
constexpr size_t kSetGuid = 0x64;  // 16 bytes: the set's identifier
constexpr size_t kSetSoftwareMajor = 93;
constexpr size_t kSetSoftwareMinor = 94;
constexpr size_t kSetTimeZone = 95;

constexpr uint32_t kSetNormal = 0x04;
constexpr uint32_t kSetDifferential = 0x08;
constexpr uint32_t kSetIncremental = 0x10;

// Four-character codes as the little-endian u32 of their bytes.
constexpr uint32_t tag(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | (uint32_t(uint8_t(text[1])) << 8) | (uint32_t(uint8_t(text[2])) << 16) |
           (uint32_t(uint8_t(text[3])) << 24);
}
constexpr uint32_t kTape = tag("TAPE");
constexpr uint32_t kSoftFilemark = tag("SFMB");
constexpr uint32_t kStartOfSet = tag("SSET");
constexpr uint32_t kEndOfSet = tag("ESET");
constexpr uint32_t kEndOfMedia = tag("EOTM");
constexpr uint32_t kConfigBlock = tag("MSCI");
constexpr uint32_t kDataBlock = tag("MSDA");
constexpr uint32_t kLogBlock = tag("MSTL");
constexpr uint32_t kPadStream = tag("SPAD");
constexpr uint32_t kDataStream = tag("MQDA");
constexpr uint32_t kLogStream = tag("MQTL");
constexpr uint32_t kConfigStream = tag("MQCI");
constexpr uint32_t kRaidStream = tag("RAID");
}  // namespace mtf

// "SSET" for a tag.
std::string formatMtfTag(uint32_t tag);

// True when the 52 bytes look like a descriptor block: a type of four
// upper-case letters or digits, a first-stream offset past the header and a
// matching checksum.
bool isMtfBlockHeader(Bytes header);
// The XOR of the first `words` little-endian words.
uint16_t mtfChecksum(Bytes bytes, size_t words);

struct MtfStreamHeader {
    uint32_t id = 0;
    uint64_t length = 0;
    bool checksumOk = false;
};
// Parses a 22-byte stream header (checksumOk false when short).
MtfStreamHeader parseMtfStreamHeader(Bytes header);

// An MTF date: 40 bits, most significant first: year (14), month (4), day
// (5), hour (5), minute (6), second (6).
struct MtfDate {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool valid() const;
    bool operator==(const MtfDate&) const = default;
};
MtfDate parseMtfDate(Bytes bytes, size_t offset);
// "2024-05-05 19:15:01"; empty when not valid.
std::string formatMtfDate(const MtfDate& date);

// A string a descriptor block points at (u16 size, u16 offset from the block
// start), UTF-16 when `stringType` is 2, else single-byte; empty when it
// does not lie inside `block`.
std::string parseMtfString(Bytes block, size_t addressOffset, uint8_t stringType);

}  // namespace pw
