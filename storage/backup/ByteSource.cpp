#include "storage/backup/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace pw {

size_t FileByteSource::readAt(uint64_t offset, std::span<uint8_t> out) const {
    if (out.empty() || offset >= file_.size()) return 0;
    return file_.readAt(offset, out.data(), out.size());
}

size_t MemoryByteSource::readAt(uint64_t offset, std::span<uint8_t> out) const {
    if (offset >= bytes_.size()) return 0;
    size_t count = size_t(std::min<uint64_t>(out.size(), bytes_.size() - offset));
    if (count) std::memcpy(out.data(), bytes_.data() + offset, count);
    return count;
}

}  // namespace pw
