// The whole backup reader from memory: MTF walk, set listing, chunk walk,
// Xpress Huffman decoding, extent index, allocation check and page reads,
// with pages found through the index and by bisection of the streams.
// Only crashes, hangs and sanitizer reports count.
//
// Input: [mode][payload].
//   mode % 5 == 0: the payload is a plain backup.
//   mode % 5 == 1: the payload follows "MSSQLBAK" (a compressed backup).
//   mode % 5 == 2 / 3: the payload is a list of edits (offset u24, xor
//     value) to a small well-formed plain / compressed fixture backup of 4
//     extents, then, when the payload leaves a remainder, a cut of the
//     edited backup to (remainder byte × 1/256) of its length. The plain
//     fixture's TAPE block carries a media password field; its sets are a
//     full, a differential and a log set.
//   mode % 5 == 4: the payload is Xpress Huffman input; its first two bytes
//     give the decoded size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/backup/BackupPageSource.h"
#include "storage/backup/BackupSetList.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/XpressHuffmanDecoder.h"
#include "tools/fixtures/BackupFixture.h"

namespace {

using namespace pw;

struct Bases {
    std::vector<uint8_t> plain;
    std::vector<uint8_t> compressed;
};

const Bases& bases() {
    static const Bases built = [] {
        Bases b;
        // A TAPE block with a media password field: its RAID stream lies 16
        // bytes later than without one.
        fixtures::MtfFixtureWriter writer(1, 1, 1, true);
        fixtures::FixtureSet full;
        full.dataStreams = {fixtures::fixtureDatabasePages(4, 40, 26, "fuzz", 706, 0xA1)};
        full.logBytes = 512;
        writer.addSet(full);
        fixtures::FixtureSet differential = full;
        differential.attributes = 8;
        differential.dataStreams = {fixtures::fixtureDatabasePages(2, 40, 26, "fuzz", 706, 0xB2)};
        writer.addSet(differential);
        // A log set: "normal" attributes, backup type 'L', no data streams.
        fixtures::FixtureSet log = full;
        log.backupType = 'L';
        log.dataStreams = {};
        writer.addSet(log);
        b.plain = writer.bytes();
        b.compressed = fixtures::compressBackupFixture(b.plain, writer.tapeSize(), 12288);
        return b;
    }();
    return built;
}

void exercise(std::vector<uint8_t> bytes) {
    auto source = std::make_shared<MemoryByteSource>(bytes);
    BackupSetListing listing = listBackupSets(source, "fuzz.bak");
    (void)listing;
    BackupOpenOptions options;
    options.cachedChunks = 2;
    BackupPageSource pages(std::vector<std::shared_ptr<const ByteSource>>{source}, {"fuzz.bak"}, options);
    std::vector<uint8_t> page(kPageSize);
    size_t reads = 0;
    for (const ExtentLocation& extent : pages.index().extents()) {
        for (uint32_t slot = 0; slot < 8 && reads < 256; ++slot, ++reads)
            (void)pages.readPage(PagePointer{extent.fileId, int32_t(extent.firstPage + slot)},
                                 std::span<uint8_t, kPageSize>(page.data(), kPageSize));
    }
    (void)pages.files();
    (void)pages.problems();

    // The same backup with pages found by bisection, before and after its
    // index is built (the first page it cannot find builds it).
    options.findPagesOnDemand = true;
    BackupPageSource onDemand(std::vector<std::shared_ptr<const ByteSource>>{source}, {"fuzz.bak"}, options);
    (void)onDemand.files();
    for (int32_t number = 0; number < 48; ++number)
        (void)onDemand.readPage(PagePointer{1, number}, std::span<uint8_t, kPageSize>(page.data(), kPageSize));
    (void)onDemand.files();
    (void)onDemand.missingPageCount();
}

std::vector<uint8_t> edited(const std::vector<uint8_t>& base, const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes = base;
    size_t at = 0;
    for (; size - at >= 4; at += 4) {
        if (bytes.empty()) break;
        const size_t offset =
            (size_t(data[at]) | (size_t(data[at + 1]) << 8) | (size_t(data[at + 2]) << 16)) % bytes.size();
        bytes[offset] ^= data[at + 3];
    }
    if (at < size) bytes.resize(bytes.size() * data[at] / 256);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 5;
    ++data;
    --size;
    switch (mode) {
        case 0: exercise(std::vector<uint8_t>(data, data + size)); break;
        case 1: {
            std::vector<uint8_t> bytes = {'M', 'S', 'S', 'Q', 'L', 'B', 'A', 'K'};
            bytes.insert(bytes.end(), data, data + size);
            exercise(std::move(bytes));
            break;
        }
        case 2: exercise(edited(bases().plain, data, size)); break;
        case 3: exercise(edited(bases().compressed, data, size)); break;
        case 4: {
            if (size < 2) return 0;
            std::vector<uint8_t> out(size_t(data[0]) | (size_t(data[1]) << 8));
            XpressHuffmanDecoder decoder;
            (void)decoder.expand(std::span<const uint8_t>(data + 2, size - 2), out);
            break;
        }
    }
    return 0;
}
