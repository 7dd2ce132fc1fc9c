// Mutated pages through the row decoder and the large-value reader. The
// input is cut into three pages: a data page decoded against a layout of
// every kind of column (rowset and legacy placement, large values read or
// left unread, with and without definition-table rules), and two
// large-value pages at pages 20 and 21 of an in-memory source, which text
// pointers, in-row roots and the links inside the pages themselves lead
// to. Only crashes, hangs and sanitizer reports count.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rows/RowDecoder.h"
#include "storage/DamageTally.h"
#include "storage/PageBodyScan.h"
#include "storage/PageCompressionInfo.h"
#include "storage/PageStore.h"
#include "storage/SlottedPage.h"
#include "tools/fixtures/LobFixtures.h"
#include "tools/fixtures/MemoryPageSource.h"
#include "tools/fixtures/TableFixtures.h"
#include "values/ValueText.h"

namespace {

using namespace pw;

constexpr int32_t kFirstTextPage = 20;

// Spreads `part` over a page: its first half from the start (header and
// records), the rest at the end (the slot array).
PageBytes pageFrom(const uint8_t* data, size_t size) {
    PageBytes page(kPageSize, 0);
    size_t used = std::min(size, kPageSize);
    size_t front = size < kPageSize ? (used + 1) / 2 : used;
    std::copy(data, data + front, page.begin());
    std::copy(data + front, data + used, page.end() - long(used - front));
    return page;
}

TableLayout makeLayout(bool legacy) {
    struct ColumnSketch {
        TypeCode code;
        int16_t maxLength;
        int16_t leaf;
    };
    const ColumnSketch sketches[] = {
        {TypeCode::Int, 4, 4},         {TypeCode::Bit, 1, 8},
        {TypeCode::Bit, 1, 8},         {TypeCode::DateTime, 8, 9},
        {TypeCode::Decimal, 9, 17},    {TypeCode::Char, 6, 26},
        {TypeCode::NVarChar, 80, -1},  {TypeCode::NText, 16, -2},
        {TypeCode::Image, 16, -3},     {TypeCode::VarChar, -1, -4},
        {TypeCode::Xml, -1, -5},       {TypeCode::SqlVariant, 8016, -6},
        {TypeCode::VarBinary, -1, -7}, {TypeCode::Text, 16, -8},
        {TypeCode::DateTime2, 8, 32},  {TypeCode::DateTimeOffset, 10, 40},
        {TypeCode::Int, 4, 0},
    };
    TableLayout layout;
    layout.legacyCatalog = legacy;
    layout.form = legacy ? LayoutForm::Legacy : LayoutForm::Rowset;
    int32_t id = 1;
    for (const ColumnSketch& sketch : sketches) {
        TableColumn column =
            fixtures::storedColumn(sketch.code, sketch.maxLength, "c" + std::to_string(id), id, sketch.leaf, id, 10, 2);
        column.placement.legacyRowOffset = sketch.leaf;
        layout.columns.push_back(column);
        ++id;
    }
    layout.columns.back().schema.sparse = true;  // read from the sparse vector when there is one
    return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TableLayout rowsetLayout = makeLayout(false);
    static const TableLayout legacyLayout = makeLayout(true);
    const size_t third = size / 3;
    fixtures::MemoryPageSource source(32);
    const PageBytes dataPage = pageFrom(data, third);
    source.setPage(kFirstTextPage, pageFrom(data + third, third));
    source.setPage(kFirstTextPage + 1, pageFrom(data + 2 * third, size - 2 * third));
    DamageTally damage;
    PageStore store(source, &damage);

    const uint8_t flags = size > 0 ? data[0] : 0;
    const TableLayout& layout = (flags & 8) ? legacyLayout : rowsetLayout;
    TablePlan plan = makeTablePlan(layout, TextDecoding{}, (flags & 32) != 0);
    DecodeOptions options;
    options.readLargeValues = (flags & 4) == 0;
    LargeValueReader reader(&store);
    RowDecoder decoder(plan, options, &reader);
    RowBatch batch(layout.columns.size());

    SlottedPage page = SlottedPage::parse(Bytes(dataPage.data(), dataPage.size()));
    PageCompressionInfo compression = parsePageCompressionInfo(page.bytes(), page.header(), layout.legacyCatalog);
    decoder.setPage(&compression);
    std::string text;
    auto decode = [&](Bytes record, int32_t slot) {
        RowOrigin origin;
        origin.page = PagePointer{1, 10};
        origin.slot = slot;
        decoder.decode(record, origin, batch, &damage);
    };
    for (size_t slot = 0; slot < page.slotCount(); ++slot) decode(page.recordBytes(slot), int32_t(slot));
    if (flags & 2)
        scanPageBody(page, [&](uint16_t, Bytes record) {
            decode(record, -1);
            return true;
        });
    for (size_t r = 0; r < batch.size(); ++r)
        for (const Value& value : batch.row(r)) appendValueText(text, value);

    // Every slot of the large-value pages as a value root, through a text
    // pointer and through an in-row root whose links cover both pages.
    std::vector<fixtures::LobLink> links;
    std::string bytes;
    for (int16_t slot = 0; slot < 8; ++slot) {
        for (int32_t number = kFirstTextPage; number <= kFirstTextPage + 1; ++number) {
            RowId id = fixtures::rowId(number, slot);
            std::vector<uint8_t> pointer = fixtures::textPointer(id);
            bytes.clear();
            (void)reader.readTextPointer(Bytes(pointer.data(), pointer.size()), bytes);
            links.push_back({id, 1});
        }
    }
    std::vector<uint8_t> root = fixtures::inRowRoot(4, links);
    bytes.clear();
    (void)reader.readInRowRoot(Bytes(root.data(), root.size()), bytes);
    return 0;
}
