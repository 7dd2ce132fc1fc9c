#include "storage/FileHeaderPage.h"

#include <vector>

#include "storage/FileHandle.h"
#include "storage/PageHeader.h"
#include "storage/PageStore.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"

namespace pw {
namespace {

constexpr size_t kBindingColumn = 0;
constexpr size_t kFileIdColumn = 2;
constexpr size_t kFilegroupColumn = 3;
constexpr size_t kSizeColumn = 4;
constexpr size_t kFixedKind = 4;  // record offset of the fixed integer
constexpr size_t kFixedEnd = 2;   // record offset of the end of the fixed part (u16)
constexpr int32_t kLogFileKind = 2;
constexpr int16_t kFirstLogFileId = 2;

}  // namespace

bool FileHeaderPage::isLogFile() const {
    if (!valid) return false;
    if (fileKind >= 0) return fileKind == kLogFileKind;
    return fileId == kFirstLogFileId && filegroupId == 0;
}

std::string FileHeaderPage::bindingIdText() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    static constexpr uint8_t kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        uint8_t b = bindingId[kOrder[i]];
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

FileHeaderPage readFileHeaderPage(const std::string& path) {
    FileHandle file(path);
    if (!file.isOpen() || file.size() < kPageSize) return {};
    PageBuffer page;
    if (file.readAt(file.size() % kPageSize, page.bytes.data(), kPageSize) != kPageSize) return {};
    checkPage(page.span());
    return parseFileHeaderPage(page.view());
}

FileHeaderPage parseFileHeaderPage(Bytes page) {
    FileHeaderPage result;
    SlottedPage slotted = SlottedPage::parse(page);
    if (slotted.header().pageType != kFileHeaderPage || slotted.slotCount() < 1) return result;
    std::vector<VariableColumn> columns;
    const Bytes record = slotted.recordBytes(0);
    RecordView::parse(record, &columns);
    if (columns.size() <= kSizeColumn || columns[kBindingColumn].bytes.size() != 16 ||
        columns[kFileIdColumn].bytes.size() != 2)
        return result;
    for (size_t i = 0; i < 16; ++i) result.bindingId[i] = columns[kBindingColumn].bytes[i];
    result.fileId = readI16(columns[kFileIdColumn].bytes, 0);
    result.filegroupId = readI16(columns[kFilegroupColumn].bytes, 0);
    result.sizeInPages = readU32(columns[kSizeColumn].bytes, 0);
    if (fits(record, kFixedKind, 4) && readU16(record, kFixedEnd) >= kFixedKind + 4)
        result.fileKind = readI32(record, kFixedKind);
    result.valid = true;
    return result;
}

}  // namespace pw
