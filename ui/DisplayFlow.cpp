#include "ui/DisplayFlow.h"

#include <QInputDialog>
#include <algorithm>

#include "presentation/DisplayController.h"
#include "ui/AppTexts.h"
#include "ui/BackgroundJobs.h"
#include "ui/CaptionBar.h"
#include "ui/ContentPane.h"
#include "ui/GuiCall.h"
#include "ui/LogPane.h"
#include "ui/ObjectTree.h"
#include "ui/Prompter.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"
#include "ui/StatusBar.h"
#include "ui/WindowPanes.h"

namespace pw::ui {

DisplayFlow::DisplayFlow(QWidget& dialogParent, BackgroundJobs& jobs, const WindowPanes& panes, Prompter& prompter)
    : QObject(&jobs), dialogParent_(dialogParent), jobs_(jobs), panes_(panes), prompter_(prompter) {}

int DisplayFlow::admit(const std::function<void()>& again) {
    if (!jobs_.isBusy()) return 1;
    if (jobs_.runningWork() == WorkKind::Display && jobs_.threadAlive()) {
        // The running display ends at its next data page; this request
        // runs once it has.
        if (display_) display_->requestCancel();
        ++generation_;
        pending_ = again;
        return 2;
    }
    return 0;
}

int DisplayFlow::admitPaging(const std::function<void()>& again) {
    const int admitted = admit(again);
    if (admitted == 0) prompter_.information(&dialogParent_, QString::fromUtf8(kWaitForRunning));
    return admitted;
}

void DisplayFlow::start(std::function<void()> body) {
    jobs_.busyFlag() = true;
    ++generation_;
    if (display_) display_->beginWork(generation_);
    jobs_.start(std::move(body), WorkKind::Display);
}

bool DisplayFlow::startPending() {
    if (!pending_ || jobs_.isBusy()) return false;
    std::function<void()> pending = std::move(pending_);
    pending_ = nullptr;
    pending();
    return true;
}

void DisplayFlow::cancel() {
    pending_ = nullptr;
    if (display_) display_->requestCancel();
}

int DisplayFlow::displayObject(TreeItem item) {
    ObjectTree* tree = panes_.tree();
    switch (admit([this, item] { displayObject(item); })) {
        case 0:
            // The item being displayed keeps the selection.
            if (tree->widgetItem(remembered_)) {
                tree->selectTreeItem(remembered_);
            } else {
                tree->clearSelection();
                tree->setCurrentItem(nullptr);
            }
            prompter_.information(&dialogParent_, QString::fromUtf8(kWaitForRunning));
            return 0;
        case 2: panes_.caption->setText(tree->itemText(item)); return 1;
        default: break;
    }
    remembered_ = item;
    emit objectDisplayStarted();
    ContentPane* content = panes_.content;
    content->clearRecordList();
    content->setDefinitionText(QString());
    content->setPageLabel(QString());
    const QString text = tree->itemText(item);
    panes_.caption->setText(text);
    panes_.log->appendLine(QStringLiteral("Please wait while ") + text + QStringLiteral(" folder is scanning."));
    panes_.status->setProgressPos(0);
    panes_.status->showProgress(true);
    if (display_) display_->resetPaging();
    start([this, item, status = panes_.status] {
        if (display_) {
            display_->displaySelectedObject(item);
            return;
        }
        // Nothing loaded to display.
        callOnGui(status, [status] { status->showProgress(false); });
    });
    return 1;
}

int DisplayFlow::showPreviousRecords() {
    const int admitted = admitPaging([this] { showPreviousRecords(); });
    if (admitted != 1) return admitted == 0 ? 0 : 1;
    if (display_) start([this] { display_->showPreviousRecords(); });
    return 1;
}

int DisplayFlow::showNextRecords() {
    const int admitted = admitPaging([this] { showNextRecords(); });
    if (admitted != 1) return admitted == 0 ? 0 : 1;
    if (display_) start([this] { display_->showNextRecords(); });
    return 1;
}

int DisplayFlow::showRecordsPage(int32_t pageNumber) {
    const int admitted = admitPaging([this, pageNumber] { showRecordsPage(pageNumber); });
    if (admitted != 1) return admitted == 0 ? 0 : 1;
    if (display_) start([this, pageNumber] { display_->showRecordsPage(pageNumber); });
    return 1;
}

int DisplayFlow::sortWholeTable(int listedColumn, bool descending) {
    const int admitted = admitPaging([this, listedColumn, descending] { sortWholeTable(listedColumn, descending); });
    if (admitted != 1) return admitted == 0 ? 0 : 1;
    if (!display_) return 1;
    panes_.caption->setText(listedColumn < 0 ? QStringLiteral("Listing the table in its own order...")
                                             : QStringLiteral("Sorting the table..."));
    start([this, listedColumn, descending] { display_->sortWholeTable(listedColumn, descending); });
    return 1;
}

void DisplayFlow::reload() {
    if (remembered_ != kNoTreeItem && panes_.tree()->widgetItem(remembered_)) displayObject(remembered_);
}

void DisplayFlow::askGoToRow() {
    const auto& page = panes_.content->grid()->model()->page();
    if (!page || !panes_.content->recordListShown()) return;
    bool ok = false;
    const int row = QInputDialog::getInt(&dialogParent_, QStringLiteral("Go to Row"), QStringLiteral("Row number:"),
                                         int(std::max<int64_t>(1, page->firstRow)), 1, INT32_MAX, 1, &ok);
    if (ok) goToRow(row);
}

void DisplayFlow::goToRow(int64_t rowNumber) {
    const auto& page = panes_.content->grid()->model()->page();
    if (!page || rowNumber < 1) return;
    if (panes_.content->grid()->selectRowNumber(rowNumber)) return;
    const int32_t pageNumber = int32_t((rowNumber - 1) / kRowsPerDisplayPage + 1);
    if (pageNumber == page->pageNumber) return;  // the row is filtered out, or past the table's end
    pendingRow_ = rowNumber;
    showRecordsPage(pageNumber);
}

void DisplayFlow::showRecordPage(const std::shared_ptr<const RecordPage>& page) {
    if (!page || page->generation != generation_) return;  // a display moved on from
    panes_.content->showRecordPage(page);
    if (pendingRow_ > 0) {
        panes_.content->grid()->selectRowNumber(pendingRow_);
        pendingRow_ = 0;
    }
}

}  // namespace pw::ui
