#pragma once
// What the GUI tests share: where the corpus is, the skip (or, under CI,
// failure) when it is absent, the Open command's options set without the
// dialog, and the tree walked and clicked as a user does.

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QtTest>

#include "ui/DisplayFlow.h"
#include "ui/HelpCommands.h"
#include "ui/LogPane.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/OpenCommand.h"
#include "ui/SideViews.h"

namespace pw::ui::test {

inline QString corpusDir() { return QStringLiteral(PW_SOURCE_DIR "/../shared/corpus"); }
inline QString corpusFile(const char* name) { return corpusDir() + QStringLiteral("/files/") + QLatin1String(name); }

// True when the corpus is there; else the test is skipped (failed under CI).
inline bool requireCorpus() {
    if (QFile::exists(corpusDir() + QStringLiteral("/MANIFEST.tsv"))) return true;
    if (qEnvironmentVariableIsSet("CI")) {
        QTest::qFail("../shared/corpus is missing", __FILE__, __LINE__);
        return false;
    }
    QTest::qSkip("../shared/corpus is absent; corpus tests skipped", __FILE__, __LINE__);
    return false;
}

// The options the next Open takes, in Standard mode, without the dialog.
inline void useOptions(MainWindow& window, const QString& path, const QString& logFolder) {
    window.opener().setOptionsProvider([path, logFolder](RecoveryOptions& options) {
        options.mdfPath = path.toStdString();
        options.logFolder = logFolder.toStdString();
        options.recoveryMode = 1;
        return true;
    });
}

inline QStringList childTexts(const ObjectTree& tree, TreeItem item) {
    QStringList texts;
    for (TreeItem c = tree.firstChild(item); c != kNoTreeItem; c = tree.nextSibling(c)) texts << tree.itemText(c);
    return texts;
}

inline TreeItem childNamed(const ObjectTree& tree, TreeItem item, const QString& text) {
    for (TreeItem c = tree.firstChild(item); c != kNoTreeItem; c = tree.nextSibling(c))
        if (tree.itemText(c) == text) return c;
    return kNoTreeItem;
}

// A left click on the item's label; waits for the display to end.
inline void clickLabel(MainWindow& window, TreeItem item) {
    ObjectTree* tree = window.panes().tree();
    QTreeWidgetItem* widget = tree->widgetItem(item);
    QVERIFY(widget);
    for (QTreeWidgetItem* up = widget->parent(); up; up = up->parent()) up->setExpanded(true);
    tree->scrollToItem(widget);
    QApplication::processEvents();
    const QRect row = tree->visualItemRect(widget);
    QPoint label(-1, -1);
    for (int x = 0; x < tree->viewport()->width() && label.x() < 0; ++x)
        if (tree->hitTest(QPoint(x, row.center().y())) == ObjectTree::HitArea::Label)
            label = QPoint(x, row.center().y());
    QVERIFY(label.x() >= 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
    window.waitForBackgroundThread();
    QVERIFY(!window.jobs().isBusy());
}

}  // namespace pw::ui::test
