#pragma once
// The body of one recovery run, executed on the worker thread: it logs the
// path and mode, opens and maps the data file, loads the catalog, writes the
// version and collation lines, builds the object tree and ends with the
// completion or failure report. It reaches the window only through
// RecoveryHost and TreeSink, whose calls the window carries out on its own
// thread while the worker waits. Nothing here depends on Qt.

#include <atomic>
#include <string>
#include <string_view>

#include "base/JobControl.h"
#include "presentation/EngineHolder.h"
#include "presentation/ObjectDisplay.h"
#include "presentation/TreeSink.h"
#include "ui/RunContext.h"

namespace pw::ui {

// What the worker asks of the main window.
class RecoveryHost {
public:
    virtual ~RecoveryHost() = default;
    // One line into the log pane and the log file.
    virtual void appendLogLine(const std::string& text) = 0;
    // Once the new database is open: ends what still reads the previous
    // run's database (its page map, its whole-file pass), deletes the record
    // list's rows and columns, empties the definition window and the tree.
    virtual void clearPanels() = 0;
    virtual void emptyTree() = 0;
    virtual void hideProgress() = 0;
    virtual void setCaptionText(const std::string& text) = 0;
    // An information box; returns when it is closed.
    virtual void information(const std::string& text) = 0;
    // The open failed: one box, `headline` after the reason the engine gave
    // (its sink's recoveryError), if any; returns when it is closed.
    virtual void openFailed(const std::string& headline) { information(headline); }
};

struct RecoveryJob {
    RunContext& context;
    EngineHolder& engine;
    RecoveryHost& host;
    TreeSink& tree;
    std::string path;  // the data file chosen for this run
    // Builds the object tree and reads the definitions once the catalog is
    // loaded; without it the run builds no tree.
    ObjectDisplay* display = nullptr;
    // A backup: the set to open (OpenOptions::backupSet).
    int backupSet = 0;
    // The Stop and the sinks the run answers to (lent by the job's owner).
    JobControl control{};
    // The owner's busy flag, cleared on every end path (may be null).
    std::atomic<bool>* busy = nullptr;
};

// "Browse File Path:\t" logs the path with every backslash doubled.
std::string doubleBackslashes(std::string_view path);

// Runs steps 1 to 12 of a recovery run. Clears the busy flag on every end path.
// The database of the previous run stays open (and its tree shown) until
// the new file has opened: a failed open changes nothing but the log.
void runRecovery(RecoveryJob& job);

}  // namespace pw::ui
