#pragma once
// The display of what the user selects: a tree selection, the paging
// buttons, a jump to a row and a sorted listing each run their operation of
// the display code (a DisplayController) on the background thread.
//
// A display asked for while another display works cancels that one and
// runs once it has ended; anything asked for while a run or a save works is
// refused with a note. Every display carries a generation: a record page of
// a display the window has moved on from is dropped.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "presentation/RecordPage.h"
#include "presentation/TreeSink.h"

class QWidget;

namespace pw {
class DisplayController;
}

namespace pw::ui {

class BackgroundJobs;
class Prompter;
struct WindowPanes;

class DisplayFlow : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this; `dialogParent` parents its notes.
    DisplayFlow(QWidget& dialogParent, BackgroundJobs& jobs, const WindowPanes& panes, Prompter& prompter);

    // The display code for tree selections and paging (not owned; may be null).
    void setController(DisplayController* controller) { display_ = controller; }
    DisplayController* controller() const { return display_; }

    // Each starts its display on the background thread: 1 when accepted
    // (run now, or after the running display was cancelled), 0 when refused
    // because a run or a save is working.
    int displayObject(TreeItem item);
    int showPreviousRecords();
    int showNextRecords();
    int showRecordsPage(int32_t pageNumber);
    int sortWholeTable(int listedColumn, bool descending);
    // F5: the object shown, displayed again.
    void reload();
    // Ctrl+G: asks for a row number, then goToRow.
    void askGoToRow();
    // Shows the display page that holds row `rowNumber` of the listing and
    // selects the row.
    void goToRow(int64_t rowNumber);

    // A display page of the record list (dropped when it belongs to a
    // display the window has moved on from).
    void showRecordPage(const std::shared_ptr<const RecordPage>& page);

    // Starts the display queued behind a cancelled one; false when none
    // waits or work still runs.
    bool startPending();
    // The running display ends at its next data page; nothing waits behind it.
    void cancel();

    TreeItem rememberedItem() const { return remembered_; }
    uint64_t generation() const { return generation_; }

signals:
    // A new object's display starts (not a page of the one shown).
    void objectDisplayStarted();

private:
    // Starts display work now (1), or cancels the running display and
    // queues `again` (2); 0 when refused.
    int admit(const std::function<void()>& again);
    // admit() for the paging operations, with the note when refused.
    int admitPaging(const std::function<void()>& again);
    void start(std::function<void()> body);

    QWidget& dialogParent_;
    BackgroundJobs& jobs_;
    const WindowPanes& panes_;
    Prompter& prompter_;
    DisplayController* display_ = nullptr;
    TreeItem remembered_ = kNoTreeItem;
    uint64_t generation_ = 0;
    std::function<void()> pending_;
    int64_t pendingRow_ = 0;
};

}  // namespace pw::ui
