// Feeds arbitrary bytes as one page to every page and record parser: the
// slotted page and each record it gives (ordinary and compressed forms,
// sparse vectors, forwarding targets), the page-body scan, the compression
// information, IAM pages, the boot page and the page checks. Only crashes
// and sanitizer reports count.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/BootPage.h"
#include "storage/CompressedRecordView.h"
#include "storage/IamPage.h"
#include "storage/PageBodyScan.h"
#include "storage/PageCompressionInfo.h"
#include "storage/PageStore.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pw;
    // A short input fills the start of the page (header, records) and the
    // end (the slot array) so that small inputs still reach the records.
    PageBuffer buffer;
    const size_t used = std::min(size, kPageSize);
    const size_t front = size < kPageSize ? (used + 1) / 2 : used;
    std::copy(data, data + front, buffer.bytes.begin());
    std::copy(data + front, data + used, buffer.bytes.end() - long(used - front));
    (void)checkPage(buffer.span());
    Bytes page = buffer.view();

    SlottedPage slotted = SlottedPage::parse(page);
    std::vector<VariableColumn> variables;
    std::vector<SparseValue> sparse;
    for (size_t slot = 0; slot < slotted.slotCount(); ++slot) {
        Bytes record = slotted.recordBytes(slot);
        RecordView view = RecordView::parse(record, &variables);
        (void)view.nullBit(3);
        (void)view.forwardingTarget();
        for (const VariableColumn& column : variables)
            if (column.complex && isSparseVector(column.bytes)) parseSparseVector(column.bytes, sparse);
        CompressedRecordView compressed = CompressedRecordView::parse(record, &variables);
        for (size_t c = 0; c < compressed.codeCount(); ++c) (void)compressed.code(c);
    }
    scanPageBody(slotted, [](uint16_t, Bytes record) {
        (void)RecordView::parse(record);
        return true;
    });
    PageCompressionInfo compression = parsePageCompressionInfo(page, slotted.header(), false);
    (void)compression;
    IamPage iam = parseIamPage(page);
    forEachAllocatedExtent(iam, 1u << 20, [](int64_t) {});
    BootPage boot(page);
    (void)boot;
    return 0;
}
