#pragma once
// The Open command: the options dialog, the set of a backup with several
// sets, then the recovery run on the background thread (ui/RecoveryWorker.h),
// which opens the database, loads its catalog and builds the tree. The
// reason the engine gives for a failed open is kept and shown in one box
// with the run's headline; the database open before stays.

#include <QObject>
#include <functional>
#include <memory>

#include "presentation/EngineHolder.h"
#include "storage/backup/BackupSetList.h"
#include "ui/RunContext.h"

class QWidget;

namespace pw {
class ObjectDisplay;
class TreeSink;
}  // namespace pw

namespace pw::ui {

class BackgroundJobs;
class Prompter;
class RecoveryHost;
struct WindowPanes;

class OpenCommand : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget& window;
        RunContext& context;
        BackgroundJobs& jobs;
        EngineHolder& engine;
        const WindowPanes& panes;
        Prompter& prompter;
        TreeSink& tree;
        ObjectDisplay& display;
    };
    // `releaseRun` ends the side work on the open database, releases it and
    // empties the panels; `beforeRun` ends the side work only (the open
    // database stays until the new one has opened).
    OpenCommand(const Parts& parts, std::function<void()> releaseRun, std::function<void()> beforeRun);
    ~OpenCommand() override;

    // Shows the options dialog; true when confirmed. Default: the dialog.
    void setOptionsProvider(std::function<bool(RecoveryOptions&)> provider) { optionsProvider_ = std::move(provider); }
    // Chooses the set of a backup with several sets: the set number, or -1
    // for Cancel. Default: the "Select Backup Set" dialog.
    void setBackupSetChooser(std::function<int(const BackupSetListing&)> chooser) {
        backupSetChooser_ = std::move(chooser);
    }

    void openFile();
    // The reason the engine gave for a failed open, kept for the one box
    // showOpenFailure shows with `headline`.
    void noteOpenFailure(const QString& reason);
    void showOpenFailure(const QString& headline);

private:
    Parts parts_;
    std::function<void()> beforeRun_;
    std::unique_ptr<RecoveryHost> host_;
    QString openFailure_;
    std::function<bool(RecoveryOptions&)> optionsProvider_;
    std::function<int(const BackupSetListing&)> backupSetChooser_;
};

}  // namespace pw::ui
