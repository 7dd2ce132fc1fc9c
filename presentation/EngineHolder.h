#pragma once
// The engine objects of the current recovery run, owned by the main window:
// the opened database (its files, catalog and definitions). It lives from
// the worker's open step until the next Open, a failed open, or Close, and
// serves every later display. One background thread at a time displays
// from it; the whole-file pass of the desktop application reads it beside
// that thread (storage/DatabaseFile.h says how the two meet), and is ended
// before it is released.

#include <cstdint>
#include <memory>

#include "rows/OpenedDatabase.h"

namespace pw {

struct EngineHolder {
    std::unique_ptr<OpenedDatabase> database;
    bool advancedMode = false;
    // The records the run chose to list (deleted ones, carving, threads).
    ReadChoices read;
    // Counts releases: state kept for a display (a table's page sequence)
    // is valid only while the generation it was made in lasts.
    uint64_t generation = 0;

    bool hasDatabase() const { return database != nullptr; }
    void release() {
        database.reset();
        ++generation;
    }
};

}  // namespace pw
