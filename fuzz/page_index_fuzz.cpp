// Feeds arbitrary bytes to the page index parser as the body of an index
// (between its magic and its trailing hash, which are added here so that
// the parser's checks past the hash are reached), for an index made for no
// file at all. Only crashes and sanitizer reports count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/PageIndexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pw;
    std::vector<uint8_t> bytes = {'P', 'W', 'P', 'G', 'I', 'D', 'X', '1'};
    bytes.insert(bytes.end(), data, data + size);
    const uint64_t hash = hashBytes(Bytes(bytes.data(), bytes.size()));
    for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(hash >> (8 * i)));
    (void)parsePageIndex(Bytes(bytes.data(), bytes.size()), PageIndexKey{});
    return 0;
}
