#pragma once
// The display text of a value: what the record list, the command line's
// text formats and the CSV export show. One formatter for every consumer;
// nothing here depends on the process locale.
//
//   Null: "" (callers that show NULL say so themselves) · Boolean: "True" /
//   "False" · numbers: shortest round-trip digits, "." as the point ·
//   decimal and money: every digit at the value's scale · dates and times:
//   ISO order ("2024-01-31 13:05:00.000") · GUID: 8-4-4-4-12 upper-case ·
//   binary: "0x" and upper-case hex · text and xml: as decoded · a large
//   value left unread: "<BINARY DATA>" (text pointer) or "<BIG BINARY DATA>"
//   (large root) · a value whose bytes did not fit its type: "".

#include <string>

#include "values/Value.h"

namespace pw {

constexpr const char* kUnreadValueText = "<BINARY DATA>";
constexpr const char* kUnreadLargeValueText = "<BIG BINARY DATA>";

void appendValueText(std::string& out, const Value& value);

// Texts of a bounded length (every kind but text, xml, binary and a
// decimal of more than 38 digits of scale), written at `p` without the
// cost of growing a string: putValueText writes at most
// kMostBoundedTextBytes and returns the end of what it wrote.
constexpr size_t kMostBoundedTextBytes = 96;
inline bool hasBoundedText(const Value& value) {
    switch (value.kind) {
        case ValueKind::Text:
        case ValueKind::Xml:
        case ValueKind::Binary: return false;
        case ValueKind::Decimal: return value.scale <= 38;
        default: return true;
    }
}
char* putValueText(char* p, const Value& value);
std::string valueText(const Value& value);

}  // namespace pw
