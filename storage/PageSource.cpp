#include "storage/PageSource.h"

#include <array>

namespace pw {

uint64_t PageSource::filePageCount(int16_t fileId) const {
    for (const SourceFile& file : files())
        if (file.fileId == fileId) return file.pageCount;
    return 0;
}

void PageSource::scanPages(int16_t fileId, uint64_t first, uint64_t count, const PageVisitor& visit) const {
    std::array<uint8_t, kPageSize> buffer{};
    for (uint64_t index = 0; index < count; ++index) {
        const uint64_t pageNumber = first + index;
        if (pageNumber > UINT32_MAX) return;
        PageReadStatus status =
            readPage(PagePointer{fileId, int32_t(uint32_t(pageNumber))}, std::span<uint8_t, kPageSize>(buffer));
        std::span<const uint8_t> bytes;
        if (status == PageReadStatus::Ok) bytes = std::span<const uint8_t>(buffer.data(), buffer.size());
        if (!visit(uint32_t(pageNumber), status, bytes)) return;
    }
}

}  // namespace pw
