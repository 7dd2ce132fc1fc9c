#pragma once
// "Select Backup Set": a backup file holding more than one set asks which
// one to open. The first choice, and the default, is the last full set
// with the differential sets written after it; every set of the file
// follows (kind, database, date, pages), each opened alone.

#include <QDialog>

#include "storage/backup/BackupSetList.h"

class QTreeWidget;

namespace pw::ui {

class BackupSetDialog : public QDialog {
    Q_OBJECT
public:
    BackupSetDialog(const BackupSetListing& listing, QWidget* parent = nullptr);

    // The set to open as OpenOptions::backupSet takes it: 0 for the last
    // full set with its differentials, else the set's 1-based position.
    int chosenSet() const;
    QTreeWidget* setList() const { return list_; }

    // Whether `path` is worth asking about: a backup (by its name or its
    // first bytes) with more than one set. Fills `listing` when it is.
    static bool needsChoice(const QString& path, BackupSetListing& listing);

private:
    QTreeWidget* list_ = nullptr;
};

}  // namespace pw::ui
