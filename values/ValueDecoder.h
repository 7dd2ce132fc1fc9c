#pragma once
// One column value from its stored bytes to a typed Value. Bytes that must
// outlive the page (text converted to UTF-8, binary data) are copied into
// the row batch's arena. A value whose bytes do not fit its type becomes
// ValueKind::Invalid (with its raw bytes) and is counted by the caller.

#include <string>

#include "storage/ByteReader.h"
#include "values/ByteArena.h"
#include "values/ColumnPlan.h"
#include "values/Value.h"

namespace pw {

// What decoding a value met besides the value itself.
struct ValueNotes {
    size_t replacedCharacters = 0;  // bytes no character of the code page (kept as U+FFFD)
};

class ValueDecoder {
public:
    explicit ValueDecoder(ByteArena& arena) : arena_(&arena) {}
    void setArena(ByteArena& arena) { arena_ = &arena; }

    // A fixed-length value: `bytes` start at the value and may run further;
    // fewer than the plan's width give Invalid.
    Value decodeFixed(const ColumnPlan& plan, Bytes bytes, ValueNotes& notes);
    // A variable-length value held whole in `bytes` (also a large value
    // once assembled, and a sparse column's value).
    Value decodeVariable(const ColumnPlan& plan, Bytes bytes, ValueNotes& notes);
    // A sql_variant value: base type id, version, properties, data.
    Value decodeVariant(Bytes bytes, int32_t fallbackCodePage, ValueNotes& notes);

    // Character data, decoded into the arena.
    Value narrowText(Bytes bytes, int32_t codePage, ValueNotes& notes);
    Value unicodeText(Bytes bytes, ValueNotes& notes);
    Value binary(Bytes bytes, ValueKind kind = ValueKind::Binary);
    Value invalid(Bytes bytes) { return binary(bytes, ValueKind::Invalid); }

private:
    ByteArena* arena_;
    std::string scratch_;
};

}  // namespace pw
