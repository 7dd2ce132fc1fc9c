#include "rows/RowDecoder.h"

#include <algorithm>
#include <memory>

namespace pw {
namespace {

constexpr size_t kRecordHeaderSize = 4;  // status bytes and the fixed-part end precede the fixed data
constexpr uint8_t kInRowRootKind = 2;
constexpr uint8_t kLargeRootKind = 4;
constexpr size_t kMaximumValueBytes = 8060;

bool isTextPointer(Bytes bytes) { return bytes.size() == kTextPointerSize && bytes[0] == 0; }

std::string columnText(const ColumnPlan& column) {
    return column.column ? "column " + column.column->schema.name : "column " + std::to_string(column.index + 1);
}

Value emptyValueOf(TypeCode type) {
    Value v;
    if (isNarrowTextType(type) || isUnicodeTextType(type)) v.kind = ValueKind::Text;
    else if (type == TypeCode::Xml) v.kind = ValueKind::Xml;
    else v.kind = ValueKind::Binary;
    return v;
}

// A column the records do not store (a computed column) shows its expression.
void putComputedText(const ColumnPlan& column, Value& value, RowBatch& batch) {
    if (!column.column->schema.computedText.empty())
        value = Value::makeText(batch.arena().copy(column.column->schema.computedText));
}

}  // namespace

RowDecoder::RowDecoder(const TablePlan& plan, DecodeOptions options, LargeValueReader* reader)
    : plan_(plan), options_(options), reader_(reader), values_(scratchArena_) {
    for (const ColumnPlan& column : plan_.columns)
        if (column.storage != ColumnStorage::NotStored) storedColumns_.push_back(&column);
    direct_ = directPlan();
    if (direct_)
        for (const ColumnPlan& column : plan_.columns)
            if (column.storage == ColumnStorage::Fixed || column.storage == ColumnStorage::Bit)
                directFixedLength_ = std::max(directFixedLength_, size_t(column.placementOffset) - kRecordHeaderSize);
}

bool RowDecoder::directPlan() const {
    if (plan_.form != LayoutForm::Rowset || plan_.definitionRows || plan_.legacyPlacement) return false;
    for (const ColumnPlan& column : plan_.columns) {
        switch (column.storage) {
            case ColumnStorage::NotStored: continue;
            case ColumnStorage::Sparse: return false;
            case ColumnStorage::Fixed:
                if (column.placementOffset < int32_t(kRecordHeaderSize)) return false;
                break;
            case ColumnStorage::Bit:
                if (column.placementOffset < int32_t(kRecordHeaderSize) || column.bitPosition < 0) return false;
                break;
            case ColumnStorage::Variable:
                if (column.placementOffset >= 0) return false;
                break;
        }
        if (!column.placed || column.nullBit <= 0) return false;
    }
    return true;
}

Value RowDecoder::variableBeyondStored(const ColumnPlan& column, size_t variableIndex, const RecordView& record) const {
    // Variable columns past the last stored one are not stored at all.
    // When the null bitmap calls the value present, it is an empty value;
    // a column inside the declared count whose end offset fell outside the
    // record is damage.
    if (variableIndex < record.variableColumnCount()) {
        Value invalid;
        invalid.kind = ValueKind::Invalid;
        return invalid;
    }
    if (record.hasNullBitmap() && record.hasBitmapBytes() && !plan_.definitionRows) return emptyValueOf(column.type);
    return Value::null();
}

void RowDecoder::decodeDirect(const RecordView& record, Value* row, const RowOrigin& origin, RowBatch& batch,
                              DamageTally* damage) {
    const Bytes fixed = record.fixedData();
    const int32_t count = record.columnCount();
    const bool bitmap = record.hasNullBitmap() && record.hasBitmapBytes();
    int32_t stored = 0;  // stored columns before this one
    for (const ColumnPlan& column : plan_.columns) {
        // Every value of the row is written (the row is begun without
        // them), each made in its place (a placement new of the returned
        // value), never copied there.
        Value* value = row + column.index;
        if (column.storage == ColumnStorage::NotStored) {
            if (!column.column->schema.computedText.empty())
                ::new (value) Value(Value::makeText(batch.arena().copy(column.column->schema.computedText)));
            else ::new (value) Value();
            continue;
        }
        const bool present = stored++ < count;
        const bool isNull = bitmap && (column.nullBit > count || record.nullBit(size_t(column.nullBit - 1)));
        if (isNull || !present) {
            ::new (value) Value();
            continue;
        }
        const size_t at = size_t(column.placementOffset) - kRecordHeaderSize;
        switch (column.storage) {
            case ColumnStorage::Fixed:
                ::new (value) Value(values_.decodeFixed(column, fixed.subspan(at), notes_));
                break;
            case ColumnStorage::Bit:
                if (at < fixed.size())
                    ::new (value) Value(Value::makeBoolean(((fixed[at] >> column.bitPosition) & 1) != 0));
                else ::new (value) Value(values_.invalid({}));
                break;
            default: {
                const size_t variableIndex = size_t(-1 - column.placementOffset);
                if (variableIndex < variableColumns_.size())
                    ::new (value) Value(decodeVariableColumn(column, variableColumns_[variableIndex], origin, damage));
                else ::new (value) Value(variableBeyondStored(column, variableIndex, record));
                break;
            }
        }
        if (value->kind == ValueKind::Invalid || notes_.replacedCharacters > 0)
            noteValue(column, *value, origin, damage);
    }
}

void RowDecoder::setPage(const PageCompressionInfo* compression) {
    compression_ = compression && compression->present ? compression : nullptr;
    buildAnchorValues();
}

void RowDecoder::buildAnchorValues() {
    anchorValues_.clear();
    if (!compression_ || !compression_->anchor.valid() || plan_.legacyCatalog) return;
    const CompressedRecordView& anchor = compression_->anchor;
    Bytes shortData = anchor.shortData();
    size_t shortAt = 0;
    size_t longAt = 0;
    const size_t count = std::min({size_t(anchor.columnCount()), anchor.codeCount(), storedColumns_.size()});
    for (size_t i = 0; i < count; ++i) {
        const uint8_t code = anchor.code(i);
        AnchorValue entry;
        if (code >= cd::kFirstShort && code <= cd::kLastShort) {
            entry.bytes = sliceClamped(shortData, shortAt, cd::shortBytes(code));
            shortAt += cd::shortBytes(code);
        } else if (code == cd::kLong) {
            if (longAt < compression_->anchorLongColumns.size())
                entry.bytes = compression_->anchorLongColumns[longAt].bytes;
            ++longAt;
        } else if (code == cd::kPageSymbol) {
            ++shortAt;  // an anchor does not refer to the dictionary; keep the positions right
        }
        entry.usable = !entry.bytes.empty();
        anchorValues_.push_back(entry);
    }
}

void RowDecoder::withAnchorPrefix(Bytes stored, const AnchorValue* anchor, std::vector<uint8_t>& out) const {
    // Page compression's column prefix: the first byte counts the leading
    // bytes taken from the anchor value, the rest follows them.
    if (!anchor || !anchor->usable || stored.empty()) {
        out.assign(stored.begin(), stored.end());
        return;
    }
    const size_t prefix = std::min<size_t>(stored[0] & 0x7F, anchor->bytes.size());
    out.assign(anchor->bytes.begin(), anchor->bytes.begin() + long(prefix));
    out.insert(out.end(), stored.begin() + 1, stored.end());
    if (out.size() > kMaximumValueBytes) out.resize(kMaximumValueBytes);
}

bool RowDecoder::decode(Bytes recordBytes, const RowOrigin& origin, RowBatch& batch, DamageTally* damage) {
    values_.setArena(batch.arena());
    if (recordBytes.empty()) return false;
    const bool compressedForm = (recordBytes[0] & 0x01) != 0 && !plan_.legacyCatalog;
    if (compressedForm) {
        CompressedRecordView record = CompressedRecordView::parse(recordBytes, &variableColumns_);
        if (!record.valid() || record.columnCount() != storedColumns_.size()) {
            if (damage)
                damage->add(DamageKind::RecordRejected, origin.page, origin.slot,
                            "compressed record of " + std::to_string(record.columnCount()) +
                                " columns; the table has " + std::to_string(storedColumns_.size()));
            return false;
        }
        Value* row = batch.beginRow(origin);
        RecordState state;
        for (const ColumnPlan& column : plan_.columns) {
            Value& value = row[column.index];
            if (column.storage == ColumnStorage::NotStored) {
                putComputedText(column, value, batch);
                continue;
            }
            value = decodeCompressedColumn(column, record, state, origin, damage);
            noteValue(column, value, origin, damage);
        }
        return true;
    }

    RecordView record = RecordView::parse(recordBytes, &variableColumns_);
    if (!record.valid() || record.columnCount() == 0) {
        if (damage) damage->add(DamageKind::RecordRejected, origin.page, origin.slot, "record without a column count");
        return false;
    }
    if (direct_ && !record.fixedData().empty() && record.fixedData().size() >= directFixedLength_) {
        decodeDirect(record, batch.beginRowForOverwrite(origin), origin, batch, damage);
        return true;
    }
    RecordState state;
    state.record = &record;
    sparseValues_.clear();
    for (const VariableColumn& column : variableColumns_)
        if (column.complex && column.present && column.bytes.size() != kTextPointerSize && isSparseVector(column.bytes))
            parseSparseVector(column.bytes, sparseValues_);  // the last vector wins
    state.sparseCount = int32_t(sparseValues_.size());

    Value* row = batch.beginRow(origin);
    for (const ColumnPlan& column : plan_.columns) {
        Value& value = row[column.index];
        if (column.storage == ColumnStorage::NotStored) {
            putComputedText(column, value, batch);
            continue;
        }
        value = decodeColumn(column, state, origin, damage);
        noteValue(column, value, origin, damage);
    }
    return true;
}

void RowDecoder::noteValue(const ColumnPlan& column, const Value& value, const RowOrigin& origin, DamageTally* damage) {
    if (!damage) {
        notes_ = {};
        return;
    }
    if (value.kind == ValueKind::Invalid)
        damage->add(DamageKind::ValueUndecodable, origin.page, origin.slot,
                    columnText(column) + ": " + std::to_string(value.bytes.size()) + " bytes do not hold a " +
                        std::string(typeCodeName(column.type)));
    if (notes_.replacedCharacters > 0)
        damage->add(DamageKind::TextReplaced, origin.page, origin.slot,
                    columnText(column) + ": " + std::to_string(notes_.replacedCharacters) +
                        " characters not in code page " + std::to_string(column.codePage));
    notes_ = {};
}

bool RowDecoder::isNullByBitmap(const ColumnPlan& column, const RecordState& state) const {
    const RecordView& record = *state.record;
    if (!record.hasNullBitmap() || !record.hasBitmapBytes()) return false;
    const int32_t count = record.columnCount();
    const int32_t n = column.nullBit;
    if (n > 0 && n <= count) return record.nullBit(size_t(n - 1));
    if (n > count) return true;  // the column came after this record was written: absent
    if (plan_.form == LayoutForm::Legacy) return record.nullBit(size_t(state.processed));
    const int32_t physical = column.physicalColumnId > count ? column.columnId : column.physicalColumnId;
    const int32_t bit = physical - state.sparseCount - 1;
    if (bit > 0 && bit <= count) return record.nullBit(size_t(bit));
    return record.nullBit(size_t(std::max(state.sparseCount, 0)));
}

Value RowDecoder::decodeSparse(const ColumnPlan& column) {
    const SparseValue* found = nullptr;
    for (const SparseValue& entry : sparseValues_)
        if (entry.columnId == column.columnId) found = &entry;  // the last match wins
    if (!found) return Value::null();
    if (column.type == TypeCode::Bit || isFixedLengthType(column.type)) {
        // The vector holds a fixed-length value whole: decode it as one.
        ColumnPlan asFixed = column;
        asFixed.storage = column.type == TypeCode::Bit ? ColumnStorage::Bit : ColumnStorage::Fixed;
        return values_.decodeVariable(asFixed, found->bytes, notes_);
    }
    return values_.decodeVariable(column, found->bytes, notes_);
}

Value RowDecoder::decodeColumn(const ColumnPlan& column, RecordState& state, const RowOrigin& origin,
                               DamageTally* damage) {
    const RecordView& record = *state.record;
    if (column.storage == ColumnStorage::Sparse) return decodeSparse(column);

    const bool variable = column.storage == ColumnStorage::Variable;
    int32_t variableIndex = state.variableCounter;
    if (variable && column.placementOffset < 0) variableIndex = -1 - column.placementOffset;

    bool isNull = false;
    if (!plan_.definitionRows)
        isNull = (plan_.form == LayoutForm::Rowset && !column.placed) || isNullByBitmap(column, state);
    const bool present = state.processed < int32_t(record.columnCount());
    ++state.processed;

    if (variable) {
        ++state.variableCounter;
        if (isNull || !present || variableIndex < 0) return Value::null();
        if (size_t(variableIndex) >= variableColumns_.size())
            return variableBeyondStored(column, size_t(variableIndex), record);
        if (plan_.legacyPlacement) state.variableCounter = variableIndex + 1;
        return decodeVariableColumn(column, variableColumns_[size_t(variableIndex)], origin, damage);
    }

    // A fixed column.
    Bytes fixed = record.fixedData();
    const size_t length = fixed.size();
    size_t at = state.fixedOffset;
    bool located = false;
    if (length > 0) {
        const int32_t p = column.placementOffset - int32_t(kRecordHeaderSize);
        if (plan_.legacyPlacement) {
            if (column.placementOffset >= int32_t(kRecordHeaderSize) && size_t(p) < length) {
                at = size_t(p);
                located = true;
            }
        } else if (p >= 0 && size_t(p) <= length) {
            at = size_t(p);
            located = true;
        }
        if (!located && state.fixedOffset < length) located = true;
    }
    if (isNull || !present || !located) {
        if (column.storage == ColumnStorage::Bit) skipBit(state, located ? at : state.fixedOffset);
        else state.fixedOffset += column.width;
        if (isNull || !present) return Value::null();
        return values_.invalid({});
    }
    if (column.storage == ColumnStorage::Bit) return decodeBit(column, state, at);
    Value value = values_.decodeFixed(column, fixed.subspan(at), notes_);
    state.fixedOffset = at + column.width;
    return value;
}

Value RowDecoder::decodeBit(const ColumnPlan& column, RecordState& state, size_t at) {
    Bytes fixed = state.record->fixedData();
    if (column.bitPosition >= 0 && column.placed && !plan_.legacyPlacement) {
        // The catalog says which bit of which byte.
        if (at >= fixed.size()) return values_.invalid({});
        return Value::makeBoolean(((fixed[at] >> column.bitPosition) & 1) != 0);
    }
    // Bit columns share bytes, least significant bit first: a group of up
    // to eight takes one byte, loaded by the group's first column.
    BitCursor& cursor = state.bits;
    if (cursor.position >= 8) cursor.loaded = false;
    if (!cursor.loaded) {
        if (at >= fixed.size()) return values_.invalid({});
        cursor.byte = fixed[at];
        cursor.position = 0;
        cursor.loaded = true;
        state.fixedOffset = at + 1;
    }
    const bool set = ((cursor.byte >> (cursor.position & 7)) & 1) != 0;
    ++cursor.position;
    return Value::makeBoolean(set);
}

void RowDecoder::skipBit(RecordState& state, size_t at) {
    // A bit column without a value still owns its bit: the cursor moves on
    // as if it had been read, so the next bit column reads its own bit.
    BitCursor& cursor = state.bits;
    if (cursor.position >= 8 || !cursor.loaded) {
        cursor.byte = readU8(state.record->fixedData(), at);
        cursor.position = 1;
        cursor.loaded = true;
        state.fixedOffset += 1;
    } else {
        ++cursor.position;
    }
}

Value RowDecoder::decodeVariableColumn(const ColumnPlan& column, const VariableColumn& stored, const RowOrigin& origin,
                                       DamageTally* damage) {
    if (stored.complex) return decodeLargeValue(column, stored, origin, damage);
    // A zero-length value has no bytes: an empty string, an empty binary.
    return values_.decodeVariable(column, stored.present ? stored.bytes : Bytes(), notes_);
}

Value RowDecoder::decodeLargeValue(const ColumnPlan& column, const VariableColumn& stored, const RowOrigin& origin,
                                   DamageTally* damage) {
    Bytes bytes = stored.bytes;
    if (!stored.present || bytes.empty()) return emptyValueOf(column.type);
    const bool xml = column.type == TypeCode::Xml;
    const bool legacyForm = plan_.form == LayoutForm::Legacy;
    // The definition table of SQL Server 2000 keeps no xml: bytes found
    // there are not converted.
    const bool dropXml = xml && plan_.definitionRows && legacyForm;
    const bool keepUnread = !options_.readLargeValues && (!xml || legacyForm);

    largeBytes_.clear();
    LargeValueOutcome outcome;
    if (isTextPointer(bytes)) {
        if (keepUnread) {
            Value v = values_.binary(bytes, ValueKind::LargeValueReference);
            v.largeForm = LargeValueForm::TextPointer;
            return v;
        }
        if (!reader_) return values_.invalid(bytes);
        outcome = reader_->readTextPointer(bytes, largeBytes_);
        if (!outcome.found) {
            if (damage)
                damage->add(DamageKind::LargeValueIncomplete, origin.page, origin.slot,
                            columnText(column) + ": " + outcome.problem);
            return values_.invalid(bytes);
        }
    } else {
        const uint8_t kind = bytes[0];
        if (kind != kInRowRootKind && kind != kLargeRootKind) return emptyValueOf(column.type);
        if (kind == kLargeRootKind && keepUnread) {
            Value v = values_.binary(bytes, ValueKind::LargeValueReference);
            v.largeForm = LargeValueForm::LargeRoot;
            return v;
        }
        if (!reader_) return values_.invalid(bytes);
        outcome = reader_->readInRowRoot(bytes, largeBytes_);
    }
    if (!outcome.complete && damage)
        damage->add(DamageKind::LargeValueIncomplete, origin.page, origin.slot,
                    columnText(column) + ": " + outcome.problem);
    if (dropXml) return emptyValueOf(column.type);
    ColumnPlan asVariable = column;
    asVariable.storage = ColumnStorage::Variable;
    return values_.decodeVariable(asVariable, asBytes(largeBytes_), notes_);
}

Value RowDecoder::decodeCompressedColumn(const ColumnPlan& column, const CompressedRecordView& record,
                                         RecordState& state, const RowOrigin& origin, DamageTally* damage) {
    const size_t index = size_t(state.processed);
    ++state.processed;
    if (index >= record.codeCount()) return Value::null();
    const uint8_t code = record.code(index);
    const AnchorValue* anchor =
        index < anchorValues_.size() && anchorValues_[index].usable ? &anchorValues_[index] : nullptr;
    Bytes shortData = record.shortData();
    switch (code) {
        case cd::kNull: return Value::null();
        case cd::kEmpty:
            // With an anchor the column's value is the anchor value itself.
            prefixed_.clear();
            if (anchor) prefixed_.assign(anchor->bytes.begin(), anchor->bytes.end());
            break;
        case cd::kBitOne: prefixed_.assign(1, 1); break;
        case cd::kPageSymbol: {
            const uint8_t symbol = readU8(shortData, state.shortAt);
            ++state.shortAt;
            if (!compression_ || symbol >= compression_->dictionary.size()) {
                if (damage)
                    damage->add(
                        DamageKind::ValueUndecodable, origin.page, origin.slot,
                        columnText(column) + ": dictionary symbol " + std::to_string(symbol) + " not on the page");
                return Value::null();
            }
            withAnchorPrefix(compression_->dictionary[symbol], anchor, prefixed_);
            break;
        }
        case cd::kLong: {
            const size_t slot = state.longAt++;
            if (slot >= variableColumns_.size()) return Value::null();
            const VariableColumn& stored = variableColumns_[slot];
            // Pointers to values outside the row stay as they are.
            if (stored.complex || !stored.present) return decodeVariableColumn(column, stored, origin, damage);
            withAnchorPrefix(stored.bytes, anchor, prefixed_);
            break;
        }
        default:
            if (code >= cd::kFirstShort && code <= cd::kLastShort) {
                Bytes value = sliceClamped(shortData, state.shortAt, cd::shortBytes(code));
                state.shortAt += cd::shortBytes(code);
                withAnchorPrefix(value, anchor, prefixed_);
                break;
            }
            return Value::null();  // an unknown code: no bytes
    }
    expandCompressedValue(Bytes(prefixed_.data(), prefixed_.size()), column.compressed, expanded_);
    Bytes value(expanded_.data(), expanded_.size());
    if (column.storage == ColumnStorage::Bit) return Value::makeBoolean(!value.empty() && (value[0] & 1) != 0);
    if (column.storage == ColumnStorage::Fixed) return values_.decodeFixed(column, value, notes_);
    return values_.decodeVariable(column, value, notes_);
}

}  // namespace pw
