#pragma once
// Turns one record into one row of typed values, column by column of a
// table plan: locates each column's bytes (fixed part, variable columns,
// sparse vector, or the compressed form rebuilt with the page's anchor
// record and dictionary), decides NULL from the null bitmap, decodes the
// bytes, and follows large values outside the row.
//
// Placement: the rowset layout places columns by the leaf offsets and null
// bits of the catalog's rowset columns (2005 and later); the legacy layout
// by the SQL Server 2000 row offsets. A column the catalog gives no place
// is read at the running position of the columns before it.
//
// A record is rejected (no row, one damage entry) when it cannot be one of
// the table's: not a data record, no column count, a compressed record
// whose column count differs from the table's. Values that cannot be
// decoded, large values cut short and characters replaced are counted.

#include <string>
#include <vector>

#include "rows/LargeValueReader.h"
#include "rows/RowBatch.h"
#include "storage/CompressedRecordView.h"
#include "storage/DamageTally.h"
#include "storage/PageCompressionInfo.h"
#include "storage/RecordView.h"
#include "storage/RowOrigin.h"
#include "values/ColumnPlan.h"
#include "values/ValueDecoder.h"

namespace pw {

struct DecodeOptions {
    // false: large values stored outside the row are left unread
    // (ValueKind::LargeValueReference), as a quick listing wants.
    bool readLargeValues = true;
};

class RowDecoder {
public:
    // The plan must outlive the decoder; `reader` may be null (large values
    // then come out as cut short).
    RowDecoder(const TablePlan& plan, DecodeOptions options, LargeValueReader* reader);

    // The compression information of the page whose records follow (null
    // for pages without it).
    void setPage(const PageCompressionInfo* compression);

    // Decodes the record that starts at `record[0]` into a new row of
    // `batch`. False when the record was rejected (no row added).
    bool decode(Bytes record, const RowOrigin& origin, RowBatch& batch, DamageTally* damage);

    const TablePlan& plan() const { return plan_; }

private:
    struct BitCursor {
        int position = 8;  // 8: no byte loaded for the current group
        uint8_t byte = 0;
        bool loaded = false;
    };
    struct RecordState {
        const RecordView* record = nullptr;
        BitCursor bits;
        int32_t variableCounter = 0;
        int32_t processed = 0;
        size_t fixedOffset = 0;
        int32_t sparseCount = 0;
        size_t shortAt = 0;
        size_t longAt = 0;
    };
    struct AnchorValue {
        Bytes bytes;
        bool usable = false;  // holds at least one byte
    };

    // The plan places every stored column by offset, null bit and variable
    // ordinal (a rowset layout without sparse columns): records whose fixed
    // part reaches every offset are decoded column by column from those
    // places, with the same results as decodeColumn.
    bool directPlan() const;
    void decodeDirect(const RecordView& record, Value* row, const RowOrigin& origin, RowBatch& batch,
                      DamageTally* damage);
    Value decodeColumn(const ColumnPlan& column, RecordState& state, const RowOrigin& origin, DamageTally* damage);
    Value variableBeyondStored(const ColumnPlan& column, size_t variableIndex, const RecordView& record) const;
    Value decodeCompressedColumn(const ColumnPlan& column, const CompressedRecordView& record, RecordState& state,
                                 const RowOrigin& origin, DamageTally* damage);
    Value decodeVariableColumn(const ColumnPlan& column, const VariableColumn& stored, const RowOrigin& origin,
                               DamageTally* damage);
    Value decodeLargeValue(const ColumnPlan& column, const VariableColumn& stored, const RowOrigin& origin,
                           DamageTally* damage);
    Value decodeSparse(const ColumnPlan& column);
    Value decodeBit(const ColumnPlan& column, RecordState& state, size_t at);
    void skipBit(RecordState& state, size_t at);
    bool isNullByBitmap(const ColumnPlan& column, const RecordState& state) const;
    void noteValue(const ColumnPlan& column, const Value& value, const RowOrigin& origin, DamageTally* damage);
    void buildAnchorValues();
    void withAnchorPrefix(Bytes stored, const AnchorValue* anchor, std::vector<uint8_t>& out) const;

    const TablePlan& plan_;
    DecodeOptions options_;
    LargeValueReader* reader_;
    ByteArena scratchArena_;  // the values' arena until decode() names the batch's
    ValueDecoder values_;
    ValueNotes notes_;
    std::vector<VariableColumn> variableColumns_;
    std::vector<SparseValue> sparseValues_;
    std::string largeBytes_;
    std::vector<uint8_t> expanded_;
    std::vector<uint8_t> prefixed_;
    const PageCompressionInfo* compression_ = nullptr;
    std::vector<AnchorValue> anchorValues_;
    std::vector<const ColumnPlan*> storedColumns_;
    bool direct_ = false;
    size_t directFixedLength_ = 0;  // the fixed part a record needs for the direct path
};

}  // namespace pw
