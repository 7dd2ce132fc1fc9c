// page FILE FILENO:PAGENO: the header fields and each slot's record parts.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/Json.h"
#include "cli/Command.h"
#include "cli/OpenedInput.h"
#include "storage/CompressedRecordView.h"
#include "storage/PageBodyScan.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"
#include "values/HexText.h"

namespace pw::cli {
namespace {

bool parseAddress(const std::string& text, PagePointer& out) {
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    long file = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + colon) return false;
    long page = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || file < 0 || file > 32767 || page < 0 || page > INT32_MAX) return false;
    out = PagePointer{int16_t(file), int32_t(page)};
    return true;
}

const char* recordTypeName(RecordKind kind) {
    static const char* names[] = {"PRIMARY_RECORD", "FORWARDED_RECORD", "FORWARDING_STUB", "INDEX_RECORD",
                                  "BLOB_FRAGMENT",  "GHOST_INDEX",      "GHOST_DATA",      "GHOST_VERSION"};
    const auto index = size_t(kind);
    return index < 8 ? names[index] : "?";
}

// The null bitmap's bytes as stored: one bit per column.
std::string nullBitmapHex(const RecordView& record) {
    if (!record.hasBitmapBytes()) return {};
    std::string bytes((record.columnCount() + 7) / 8, '\0');
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit)
        if (record.nullBit(bit)) bytes[bit / 8] = char(uint8_t(bytes[bit / 8]) | (1u << (bit % 8)));
    return hexUpper(asBytes(bytes));
}

// The sparse vector among a record's complex variable columns: its column count.
size_t sparseColumnCount(const std::vector<VariableColumn>& columns) {
    std::vector<SparseValue> values;
    for (const VariableColumn& column : columns) {
        if (!column.complex || !isSparseVector(column.bytes)) continue;
        parseSparseVector(column.bytes, values);
        return values.size();
    }
    return 0;
}

struct SlotDump {
    size_t slot = 0;
    uint16_t offset = 0;
    SlotStatus status = SlotStatus::Empty;
    Bytes bytes;
};

void jsonRecord(JsonWriter& json, Bytes bytes) {
    std::vector<VariableColumn> columns;
    if (!bytes.empty() && (bytes[0] & 0x01)) {
        CompressedRecordView record = CompressedRecordView::parse(bytes, &columns);
        json.key("recordType").value(recordTypeName(record.kind()));
        json.key("invalid").value(!record.valid()).key("ghost").value(record.isGhost());
        json.key("compressed").value(true);
        json.key("shortDataLength").value(uint64_t(record.shortData().size()));
        json.key("columnCount").value(int64_t(record.columnCount()));
        json.key("recordLength").value(uint64_t(record.length()));
    } else {
        RecordView record = RecordView::parse(bytes, &columns);
        json.key("recordType").value(recordTypeName(record.kind()));
        json.key("invalid").value(!record.valid()).key("ghost").value(record.isGhost());
        json.key("compressed").value(false);
        json.key("fixedLength").value(uint64_t(record.fixedData().size()));
        json.key("columnCount").value(int64_t(record.columnCount()));
        json.key("nullBitmap").value(nullBitmapHex(record));
        json.key("recordLength").value(uint64_t(record.length()));
        json.key("sparseColumns").value(uint64_t(sparseColumnCount(columns)));
    }
    json.key("variableColumns").beginArray();
    for (const VariableColumn& column : columns) {
        json.beginObject().key("length").value(uint64_t(column.bytes.size())).key("complex").value(column.complex);
        json.key("present").value(column.present).endObject();
    }
    json.endArray();
}

void printRecord(Bytes bytes) {
    std::vector<VariableColumn> columns;
    if (!bytes.empty() && (bytes[0] & 0x01)) {
        CompressedRecordView record = CompressedRecordView::parse(bytes, &columns);
        std::printf(" Length %zu\nRecord Type = %s (compressed)%s%s\n", record.length(), recordTypeName(record.kind()),
                    record.isGhost() ? " (ghost)" : "", record.valid() ? "" : " (rejected)");
        std::printf("Column count = %d  Short data = %zu bytes\n", record.columnCount(), record.shortData().size());
    } else {
        RecordView record = RecordView::parse(bytes, &columns);
        std::printf(" Length %zu\nRecord Type = %s%s%s\n", record.length(), recordTypeName(record.kind()),
                    record.isGhost() ? " (ghost)" : "", record.valid() ? "" : " (rejected)");
        const std::string bitmap = nullBitmapHex(record);
        std::printf("Fixed length = %zu  Column count = %d  Null bitmap = %s\n", record.fixedData().size(),
                    record.columnCount(), bitmap.empty() ? "-" : bitmap.c_str());
        if (size_t sparse = sparseColumnCount(columns)) std::printf("  Sparse vector: %zu columns\n", sparse);
    }
    for (size_t k = 0; k < columns.size(); ++k)
        std::printf("  Variable column %zu: %zu bytes%s\n", k, columns[k].bytes.size(),
                    columns[k].complex ? " (complex)" : "");
}

int runPage(const Arguments& arguments) {
    PagePointer address;
    if (!parseAddress(arguments.positionals[1], address)) {
        printUsage("page");
        return kExitUsage;
    }
    std::string format;
    if (!textOrJsonFormat(arguments, format)) return kExitUsage;
    int exitCode = kExitOk;
    auto input = openVerbInput(arguments, {.acceptsSecondary = true}, exitCode);
    if (!input) return exitCode;
    PageBuffer buffer;
    const PageRead read = input->database->store().read(address, buffer, true);
    if (read.status == PageReadStatus::Absent) {
        printError("page " + arguments.positionals[1] + " is outside the file");
        return kExitUsage;
    }
    if (!read.ok()) {
        printError("page " + arguments.positionals[1] + " cannot be read");
        return kExitUnreadable;
    }
    const SlottedPage page = SlottedPage::parse(buffer.view());
    const PageHeader& h = page.header();
    std::vector<SlotDump> slots;
    for (size_t slot = 0; slot < page.slotCount(); ++slot)
        slots.push_back({slot, page.slotOffset(slot), page.slotStatus(slot), page.recordBytes(slot)});
    // With --deleted: the records the page body holds outside the slot array.
    std::vector<std::pair<uint16_t, Bytes>> outside;
    if (arguments.has("deleted")) {
        std::vector<uint16_t> known;
        known.reserve(slots.size());
        for (const SlotDump& slot : slots) known.push_back(slot.offset);
        std::sort(known.begin(), known.end());
        scanPageBody(page, [&](uint16_t offset, Bytes record) {
            if (!std::binary_search(known.begin(), known.end(), offset)) outside.push_back({offset, record});
            return true;
        });
    }

    if (format == "json") {
        JsonWriter json;
        json.beginObject().key("header").beginObject();
        json.key("pageId").value(std::to_string(h.thisPage.fileNumber) + ":" + std::to_string(h.thisPage.pageNumber));
        json.key("headerVersion").value(int64_t(h.headerVersion)).key("type").value(int64_t(h.pageType));
        json.key("typeFlagBits").value(int64_t(h.typeFlagBits)).key("level").value(int64_t(h.level));
        json.key("flagBits").value(int64_t(h.flagBits)).key("indexId").value(int64_t(h.indexId));
        json.key("objectId").value(int64_t(h.objectId));
        json.key("prevPage")
            .value(std::to_string(h.previousPage.fileNumber) + ":" + std::to_string(h.previousPage.pageNumber));
        json.key("nextPage").value(std::to_string(h.nextPage.fileNumber) + ":" + std::to_string(h.nextPage.pageNumber));
        json.key("pminlen").value(int64_t(h.minimumRecordLength)).key("slotCount").value(int64_t(h.slotCount));
        json.key("freeCount").value(int64_t(h.freeCount)).key("freeData").value(int64_t(h.freeDataOffset));
        json.key("reservedCount").value(int64_t(h.reservedCount)).key("lsn").value(h.lsnText());
        json.key("xactReserved").value(int64_t(h.transactionReservedCount)).key("xdesId").value(h.transactionText());
        json.key("ghostRecordCount").value(int64_t(h.ghostRecordCount)).key("tornBits").value(int64_t(h.tornBits));
        json.endObject();
        json.key("slotArrayUsable").value(page.slotArrayUsable());
        json.key("slots").beginArray();
        for (const SlotDump& slot : slots) {
            json.beginObject().key("slot").value(uint64_t(slot.slot)).key("offset").value(int64_t(slot.offset));
            if (slot.status != SlotStatus::Record) {
                json.key("record").null();
                if (slot.status == SlotStatus::Rejected) json.key("rejected").value(true);
                json.endObject();
                continue;
            }
            jsonRecord(json, slot.bytes);
            json.endObject();
        }
        json.endArray();
        if (arguments.has("deleted")) {
            json.key("outsideSlotArray").beginArray();
            for (const auto& [offset, bytes] : outside) {
                json.beginObject().key("offset").value(int64_t(offset));
                jsonRecord(json, bytes);
                json.endObject();
            }
            json.endArray();
        }
        json.endObject();
        std::printf("%s\n", json.text().c_str());
        return finishCommand(*input);
    }

    std::printf("PAGE: (%d:%d)\n\nPAGE HEADER:\n", address.fileNumber, address.pageNumber);
    std::printf("m_pageId = (%d:%d)  m_headerVersion = %u  m_type = %d\n", h.thisPage.fileNumber, h.thisPage.pageNumber,
                h.headerVersion, h.pageType);
    std::printf("m_typeFlagBits = 0x%x  m_level = %u  m_flagBits = 0x%x\n", h.typeFlagBits, h.level, h.flagBits);
    std::printf("m_objId = %d  m_indexId = %u  m_prevPage = (%d:%d)  m_nextPage = (%d:%d)\n", h.objectId, h.indexId,
                h.previousPage.fileNumber, h.previousPage.pageNumber, h.nextPage.fileNumber, h.nextPage.pageNumber);
    std::printf("pminlen = %u  m_slotCnt = %d  m_freeCnt = %u  m_freeData = %u\n", h.minimumRecordLength, h.slotCount,
                h.freeCount, h.freeDataOffset);
    std::printf("m_reservedCnt = %u  m_lsn = %s  m_xactReserved = %u  m_xdesId = %s\n", h.reservedCount,
                h.lsnText().c_str(), h.transactionReservedCount, h.transactionText().c_str());
    std::printf("m_ghostRecCnt = %u  m_tornBits = %d\n\n", h.ghostRecordCount, int32_t(h.tornBits));
    if (!page.slotArrayUsable()) std::printf("The slot count cannot describe a slot array.\n\n");
    for (const SlotDump& slot : slots) {
        std::printf("Slot %zu Offset 0x%x", slot.slot, slot.offset);
        if (slot.status != SlotStatus::Record) {
            std::printf(slot.status == SlotStatus::Rejected ? "  (rejected: outside the records)\n\n"
                                                            : "  (no record)\n\n");
            continue;
        }
        printRecord(slot.bytes);
        std::printf("\n");
    }
    for (const auto& [offset, bytes] : outside) {
        std::printf("Outside the slot array: Offset 0x%x", offset);
        printRecord(bytes);
        std::printf("\n");
    }
    return finishCommand(*input);
}

CommandRegistration registration(
    {"page",
     "FILE FILENO:PAGENO",
     "Dumps one page: its header fields and each slot's record parts (status bits, fixed part, null bitmap, "
     "variable columns).",
     withOptions(
         {
             {"format", 0, "text|json", "The output format (text by default)."},
             {"deleted", 0, "",
              "Also dumps the records found in the page's free space, outside the slot array (deleted or moved "
              "records)."},
         },
         openOptions()),
     "FILENO:PAGENO names the page as the server does: 1:9 is page 9 of the primary file.",
     runPage,
     {2, 2}});

}  // namespace
}  // namespace pw::cli
