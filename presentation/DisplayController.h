#pragma once
// What the main window asks of the display code once a run has loaded a
// database: a tree selection, the paging commands and the sorted listing.
// The window checks and sets isRunning, prepares the panel and starts one
// background thread that calls the matching operation; the operation
// reaches the window only through the TreeSink, ContentSink and
// MessageSink it was built with.
//
// Every background operation must, on each of its exits, clear isRunning and
// hide the progress bar (ContentSink::showProgress(false)).
//
// A display that is still working when the user asks for another one is
// cancelled (requestCancel, from the window's thread): it ends at its next
// data page without showing anything more, and the window starts the new
// one once the thread has ended.

#include <cstdint>

#include "presentation/TreeSink.h"

namespace pw {

class DisplayController {
public:
    virtual ~DisplayController() = default;

    // User-interface thread, before any background operation starts: a
    // pending cancel is cleared and `generation` names the pages the
    // operation hands over.
    virtual void beginWork(uint64_t generation) { (void)generation; }
    // User-interface thread: asks the running operation to end.
    virtual void requestCancel() {}

    // User-interface thread, before a selection's thread starts: the page
    // number and the other paging counters go back to 0.
    virtual void resetPaging() = 0;
    // Background thread: shows the rows, definition or key script of the
    // selected item `item`. True after a complete display, false after a
    // quiet end (nothing loaded, an item that stands for nothing, a cancel).
    virtual bool displaySelectedObject(TreeItem item) = 0;
    // Background threads of the "Previous Records" and "Next Records"
    // buttons, of a jump to display page `pageNumber` (1-based; also the
    // reload of the page shown) and of a sorted listing (`listedColumn` < 0:
    // the table's own order again).
    virtual void showPreviousRecords() = 0;
    virtual void showNextRecords() = 0;
    virtual void showRecordsPage(int32_t pageNumber) = 0;
    virtual void sortWholeTable(int listedColumn, bool descending) = 0;
};

}  // namespace pw
