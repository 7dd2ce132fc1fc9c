#include "storage/backup/FileHeaderPage.h"

#include <array>

#include "storage/PageGeometry.h"
#include "storage/PageHeader.h"

namespace pw {

namespace {
constexpr uint8_t kHasNullBitmap = 0x10;
constexpr uint8_t kHasVariableColumns = 0x20;
constexpr uint16_t kOffsetMask = 0x7FFF;
}  // namespace

FileHeaderFacts parseFileHeaderPage(Bytes page) {
    FileHeaderFacts facts;
    if (page.size() < kPageSize || readU8(page, header::kPageType) != fileheader::kPageType) return facts;
    if (readI16(page, header::kSlotCount) < 1) return facts;
    const size_t record = readU16(page, kPageSize - 2);
    if (record < kPageHeaderSize || record >= kPageSize - 2) return facts;
    Bytes bytes = page.subspan(record, kPageSize - 2 - record);
    const uint8_t status = readU8(bytes, 0);
    if ((status & kHasNullBitmap) == 0 || (status & kHasVariableColumns) == 0) return facts;
    const size_t fixedEnd = readU16(bytes, 2);
    if (fixedEnd < 4 || !fits(bytes, fixedEnd, 2)) return facts;
    const size_t columns = readU16(bytes, fixedEnd);
    const size_t variableCountAt = fixedEnd + 2 + (columns + 7) / 8;
    if (!fits(bytes, variableCountAt, 2)) return facts;
    const size_t variableCount = readU16(bytes, variableCountAt);
    if (variableCount <= fileheader::kSizeColumn || !fits(bytes, variableCountAt + 2, 2 * variableCount)) return facts;

    // Column i spans from the end of column i - 1 (the first starts after the
    // offset array) to its own end offset.
    std::array<size_t, fileheader::kSizeColumn + 2> bounds{};
    bounds[0] = variableCountAt + 2 + 2 * variableCount;
    for (size_t i = 0; i <= fileheader::kSizeColumn; ++i)
        bounds[i + 1] = readU16(bytes, variableCountAt + 2 + 2 * i) & kOffsetMask;
    auto column = [&](size_t i, size_t width, uint64_t& value) {
        if (bounds[i + 1] < bounds[i] || bounds[i + 1] - bounds[i] != width || !fits(bytes, bounds[i], width))
            return false;
        value = readUnsigned(bytes, bounds[i], width);
        return true;
    };
    uint64_t fileId = 0, filegroup = 0, size = 0;
    if (!column(fileheader::kFileIdColumn, 2, fileId) || !column(fileheader::kFilegroupColumn, 2, filegroup) ||
        !column(fileheader::kSizeColumn, 4, size))
        return facts;
    facts.valid = true;
    facts.fileId = int16_t(fileId);
    facts.filegroupId = int16_t(filegroup);
    facts.sizeInPages = uint32_t(size);
    return facts;
}

}  // namespace pw
