#include "ui/OpenCommand.h"

#include <QApplication>
#include <QDialog>

#include "presentation/ObjectDisplay.h"
#include "rows/OpenedDatabase.h"
#include "ui/AppTexts.h"
#include "ui/BackgroundJobs.h"
#include "ui/BackupSetDialog.h"
#include "ui/CaptionBar.h"
#include "ui/ContentPane.h"
#include "ui/GuiSinks.h"
#include "ui/LogPane.h"
#include "ui/Prompter.h"
#include "ui/RecoveryOptionsDialog.h"
#include "ui/RecoveryWorker.h"
#include "ui/StatusBar.h"
#include "ui/WindowPanes.h"

namespace pw::ui {

OpenCommand::OpenCommand(const Parts& parts, std::function<void()> releaseRun, std::function<void()> beforeRun)
    : QObject(&parts.window), parts_(parts), beforeRun_(std::move(beforeRun)) {
    host_ = std::make_unique<GuiRecoveryHost>(parts_.panes, parts_.prompter, std::move(releaseRun), *this);
    optionsProvider_ = [this](RecoveryOptions& options) {
        RecoveryOptionsDialog dialog(options, parts_.prompter, &parts_.window);
        return dialog.exec() == QDialog::Accepted;
    };
    backupSetChooser_ = [this](const BackupSetListing& listing) {
        BackupSetDialog dialog(listing, &parts_.window);
        return dialog.exec() == QDialog::Accepted ? dialog.chosenSet() : -1;
    };
}

OpenCommand::~OpenCommand() = default;

void OpenCommand::openFile() {
    if (parts_.jobs.isBusy()) {
        parts_.prompter.information(&parts_.window, QString::fromUtf8(kWaitForRunning));
        return;
    }
    RunContext& context = parts_.context;
    if (!optionsProvider_ || !optionsProvider_(context.options)) return;
    // A backup of several sets: which one.
    int backupSet = 0;
    {
        BackupSetListing listing;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ask = BackupSetDialog::needsChoice(QString::fromStdString(context.options.mdfPath), listing);
        QApplication::restoreOverrideCursor();
        if (ask && backupSetChooser_) {
            backupSet = backupSetChooser_(listing);
            if (backupSet < 0) return;
        }
    }
    parts_.jobs.busyFlag() = true;
    openFailure_.clear();

    const std::string runPath = context.options.mdfPath;
    const QString path = QString::fromStdString(runPath);
    parts_.panes.caption->setText(path);
    parts_.panes.status->setProgressPos(0);
    parts_.panes.status->showProgress(true);

    LogPane& log = *parts_.panes.log;
    log.file().open(context.options.logFolder, currentLogTimestamp());
    log.appendLine(path + QStringLiteral(" File is selected for recovery...."));

    // The open database and its panels stay until the new file has opened;
    // the work beside it ends (a failed open starts its pass again).
    if (beforeRun_) beforeRun_();
    BackgroundJobs& jobs = parts_.jobs;
    parts_.jobs.start(
        [this, &jobs, runPath, backupSet] {
            RecoveryJob job{parts_.context,  parts_.engine,   *host_,    parts_.tree,
                            runPath,         &parts_.display, backupSet, jobs.control(parts_.context.sink),
                            &jobs.busyFlag()};
            runRecovery(job);
        },
        WorkKind::Recovery);
}

void OpenCommand::noteOpenFailure(const QString& reason) {
    openFailure_ = reason;
    parts_.panes.log->appendLine(reason);
}

void OpenCommand::showOpenFailure(const QString& headline) {
    parts_.panes.status->setProgressPos(0);
    parts_.panes.content->setDefinitionText(QString());
    const QString text = openFailure_.isEmpty() ? headline : openFailure_ + QLatin1Char('\n') + headline;
    openFailure_.clear();
    const EngineHolder& engine = parts_.engine;
    parts_.panes.caption->setText(engine.hasDatabase() ? QString::fromStdString(engine.database->file().path())
                                                       : QString());
    parts_.prompter.error(&parts_.window, text);
}

}  // namespace pw::ui
