#include "storage/PageBodyScan.h"

#include "storage/RecordView.h"

namespace pw {

bool plausibleDataRecord(Bytes record, size_t& length) {
    length = 0;
    if (record.size() < 7) return false;
    const uint8_t status = record[0];
    if ((status & 0x01) != 0 || (status & 0x80) != 0) return false;  // compressed form or an unknown bit
    RecordView view = RecordView::parse(record);
    const RecordKind kind = view.kind();
    if (kind != RecordKind::Primary && kind != RecordKind::Forwarded && kind != RecordKind::GhostData) return false;
    if (view.columnCount() == 0 || view.fixedLengthField() < 0) return false;
    if (!view.hasNullBitmap() && view.fixedData().empty()) return false;
    if (view.hasVariableColumns() && view.variableColumnCount() > view.columnCount()) return false;
    length = view.length();
    return length >= 7 && length <= record.size();
}

void scanPageBody(const SlottedPage& page, const std::function<bool(uint16_t offset, Bytes record)>& visit) {
    const size_t end = page.recordAreaEnd();
    size_t position = SlottedPage::kFirstRecordOffset;
    while (position < end) {
        Bytes record = page.bytesFrom(position);
        size_t length = 0;
        if (plausibleDataRecord(record, length)) {
            if (!visit(uint16_t(position), record)) return;
            position += length;
        } else {
            ++position;
        }
    }
}

}  // namespace pw
