// What the desktop application's side views make of bytes read from a
// file: the value viewer's picture finding and xml indentation, the page
// view's taking apart of a page and its hex lines, and the grid's filters
// over values made from the bytes. Only crashes, hangs and sanitizer
// reports count.
//
// Input: [mode][payload].
//   mode % 3 == 0: the payload is a value's bytes (picture search, xml
//     indentation, hex lines).
//   mode % 3 == 1: the payload is a page (cut or zero-padded to 8192 bytes),
//     taken apart as the page view does.
//   mode % 3 == 2: the payload is "filter text \0 value text": the filter
//     parsed and matched against the text and against numbers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "presentation/PageInspection.h"
#include "presentation/RowFilter.h"
#include "presentation/ValueInspection.h"
#include "values/Value.h"

namespace {

using namespace pw;

void value(std::string_view bytes) {
    (void)findImage(bytes);
    (void)formatXmlIndented(bytes);
    const size_t shown = std::min<size_t>(bytes.size(), 4096);
    (void)formatHexLines(reinterpret_cast<const uint8_t*>(bytes.data()), shown);
}

void page(const uint8_t* data, size_t size) {
    PageInspection inspection;
    std::memcpy(inspection.buffer.bytes.data(), data, std::min(size, inspection.buffer.bytes.size()));
    inspectPageBytes(inspection);
    for (const PageSlot& slot : inspection.slotEntries) (void)inspection.slotAt(slot.offset);
    for (size_t i = 0; i < kPageSize; i += 97) (void)hexTextPosition(i);
}

void filter(std::string_view input) {
    const size_t split = input.find('\0');
    const std::string_view typed = input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    // The pattern matcher never backtracks: any pattern over any text
    // answers in time bounded by their sizes, which is what runs here.
    const ColumnFilter parsed = ColumnFilter::parse(typed);
    (void)parsed.matches(Value::makeText(text));
    (void)parsed.matches(Value::makeInteger(int64_t(text.size()) - 100));
    Value floating;
    floating.kind = ValueKind::Float;
    floating.floating = double(text.size()) / 7;
    (void)parsed.matches(floating);
    Value date;
    date.kind = ValueKind::DateTime;
    date.days = int32_t(text.size()) * 37;
    (void)parsed.matches(date);
    (void)parsed.matches(Value::null());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (mode) {
        case 0: value(payload); break;
        case 1: page(data + 1, size - 1); break;
        case 2: filter(payload); break;
    }
    return 0;
}
