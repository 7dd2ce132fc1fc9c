#include "presentation/PageInspection.h"

#include <cstdio>

#include "presentation/PageMapModel.h"
#include "rows/OpenedDatabase.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"

namespace pw {
namespace {

std::string pointerText(PagePointer page) {
    return std::to_string(page.fileNumber) + ":" + std::to_string(page.pageNumber);
}

std::string hexText(uint64_t value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

const char* checkName(PageCheck check) {
    switch (check) {
        case PageCheck::None: return "no torn-page protection, no checksum";
        case PageCheck::Repaired: return "torn-page protection: one write";
        case PageCheck::Torn: return "torn page: sectors of different writes";
        case PageCheck::ChecksumOk: return "checksum matches";
        case PageCheck::ChecksumMismatch: return "checksum differs";
    }
    return "";
}

}  // namespace

int32_t PageInspection::slotAt(size_t offset) const {
    for (const PageSlot& slot : slotEntries)
        if (slot.length > 0 && offset >= slot.offset && offset - slot.offset < slot.length) return slot.slot;
    return -1;
}

std::string recordKindName(uint8_t kind) {
    switch (RecordKind(kind)) {
        case RecordKind::Primary: return "primary";
        case RecordKind::Forwarded: return "forwarded";
        case RecordKind::ForwardingStub: return "forwarding stub";
        case RecordKind::Index: return "index";
        case RecordKind::BlobFragment: return "large value";
        case RecordKind::GhostIndex: return "ghost index";
        case RecordKind::GhostData: return "ghost data";
        case RecordKind::GhostVersion: return "ghost version";
    }
    return "kind " + std::to_string(kind);
}

void inspectPageBytes(PageInspection& inspection) {
    const Bytes bytes = inspection.buffer.view();
    const SlottedPage slotted = SlottedPage::parse(bytes);
    const PageHeader& header = slotted.header();
    auto field = [&](const char* name, std::string value, size_t offset, size_t length) {
        inspection.fields.push_back(PageField{name, std::move(value), offset, length});
    };
    field("header version", std::to_string(header.headerVersion), header::kVersion, 1);
    field("page type", std::to_string(header.pageType) + " (" + pageTypeName(header.pageType) + ")", header::kPageType,
          1);
    field("type flag bits", hexText(header.typeFlagBits, 2), header::kTypeFlagBits, 1);
    field("level", std::to_string(header.level), header::kLevel, 1);
    field("flag bits", hexText(header.flagBits, 4), header::kFlagBits, 2);
    field("index id", std::to_string(header.indexId), header::kIndexId, 2);
    field("previous page", pointerText(header.previousPage), header::kPreviousPage, 6);
    field("minimum record length", std::to_string(header.minimumRecordLength), header::kMinimumRecordLength, 2);
    field("next page", pointerText(header.nextPage), header::kNextPage, 6);
    field("slot count", std::to_string(header.slotCount), header::kSlotCount, 2);
    field("object id", std::to_string(header.objectId), header::kObjectId, 4);
    field("allocation unit id", std::to_string(header.allocationUnitId()), header::kObjectId, 4);
    field("free count", std::to_string(header.freeCount), header::kFreeCount, 2);
    field("free data offset", std::to_string(header.freeDataOffset), header::kFreeDataOffset, 2);
    field("this page", pointerText(header.thisPage), header::kThisPage, 6);
    field("reserved count", std::to_string(header.reservedCount), header::kReservedCount, 2);
    field("LSN", header.lsnText(), header::kLsn, 10);
    field("transaction reserved count", std::to_string(header.transactionReservedCount),
          header::kTransactionReservedCount, 2);
    field("transaction id", header.transactionText(), header::kTransactionId, 6);
    field("ghost record count", std::to_string(header.ghostRecordCount), header::kGhostRecordCount, 2);
    field(header.hasChecksum() ? "checksum" : "torn bits", hexText(header.tornBits, 8), header::kTornBits, 4);

    inspection.slotArrayUsable = slotted.slotArrayUsable();
    for (size_t s = 0; s < slotted.slotCount(); ++s) {
        PageSlot slot;
        slot.slot = int32_t(s);
        slot.offset = slotted.slotOffset(s);
        switch (slotted.slotStatus(s)) {
            case SlotStatus::Empty: slot.status = "empty"; break;
            case SlotStatus::Rejected: slot.status = "rejected"; break;
            case SlotStatus::Record: {
                slot.status = "record";
                const RecordView record = RecordView::parse(slotted.recordBytes(s));
                if (record.valid()) {
                    slot.kind = recordKindName(uint8_t(record.kind()));
                    slot.length = record.length();
                }
                // A record no longer than what the page holds after it.
                if (slot.offset < bytes.size() && slot.length > bytes.size() - slot.offset)
                    slot.length = bytes.size() - slot.offset;
                break;
            }
        }
        inspection.slotEntries.push_back(std::move(slot));
    }
}

PageInspection readPageInspection(const OpenedDatabase& database, PagePointer page) {
    PageInspection inspection;
    inspection.page = page;
    if (page.pageNumber < 0 || (page.pageNumber != 0 && !database.store().contains(page))) {
        inspection.problem = "page " + pointerText(page) + " lies outside the database's files";
        return inspection;
    }
    // Read through a store without a tally: looking at a page is no damage
    // of the run.
    const PageStore store(database.store().source());
    const PageRead read = store.read(page, inspection.buffer, true);
    if (!read.ok()) {
        inspection.problem = "page " + pointerText(page) + " could not be read";
        return inspection;
    }
    inspection.read = true;
    inspection.check = checkName(read.check);
    inspectPageBytes(inspection);
    return inspection;
}

size_t hexTextPosition(size_t byteIndex) {
    const size_t column = byteIndex % 16;
    return byteIndex / 16 * kHexLineLength + 10 + column * 3 + (column > 7 ? 1 : 0);
}

std::string formatHexLines(const uint8_t* bytes, size_t size, size_t firstOffset) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size / 16 * 80 + 80);
    for (size_t line = 0; line < size; line += 16) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "%08zX  ", firstOffset + line);
        out += offset;
        for (size_t i = 0; i < 16; ++i) {
            if (line + i < size) {
                out += kDigits[bytes[line + i] >> 4];
                out += kDigits[bytes[line + i] & 15];
            } else {
                out += "  ";
            }
            out += i == 7 ? "  " : " ";
        }
        out += " |";
        for (size_t i = 0; i < 16 && line + i < size; ++i) {
            const uint8_t c = bytes[line + i];
            out += c >= 0x20 && c < 0x7F ? char(c) : '.';
        }
        out += "|\n";
    }
    return out;
}

}  // namespace pw
