#pragma once
// Where a recovered row came from: the page and slot of its record and the
// state in which it was found. Every row the engine delivers carries one.

#include <cstdint>
#include <string_view>

#include "storage/PagePointer.h"

namespace pw {

enum class RowState : uint8_t {
    Live,       // a record in the slot array of one of the table's pages
    Ghost,      // a deleted record still in the slot array (ghost bit set)
    Carved,     // found in the page body outside the slot array (a removed
                // record, or a page whose slot array is unusable)
    Forwarded,  // a moved record, reached through its forwarding stub
    Orphan,     // on a page that belongs to no table of the catalog
    Suspect,    // on a page that failed its torn-page or checksum check, or
                // whose records failed to decode: its values may be wrong
};

constexpr std::string_view rowStateName(RowState state) {
    switch (state) {
        case RowState::Live: return "live";
        case RowState::Ghost: return "ghost";
        case RowState::Carved: return "carved";
        case RowState::Forwarded: return "forwarded";
        case RowState::Orphan: return "orphan";
        case RowState::Suspect: return "suspect";
    }
    return "live";
}

struct RowOrigin {
    PagePointer page{0, 0};
    int32_t slot = -1;    // -1 for a carved record: `offset` says where it lies
    uint16_t offset = 0;  // the record's byte offset in its page
    RowState state = RowState::Live;
    // For a forwarded row: the stub that pointed at it.
    PagePointer stubPage{0, 0};
    int32_t stubSlot = -1;
};

}  // namespace pw
