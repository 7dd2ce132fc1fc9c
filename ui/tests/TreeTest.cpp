#include <QSignalSpy>
#include <QtTest>
#include <thread>

#include "ui/GuiSinks.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

using Area = ObjectTree::HitArea;

// A point of `item`'s row that falls in `area`, found by walking the row.
QPoint pointIn(const ObjectTree& tree, TreeItem item, Area area) {
    QRect row = tree.visualItemRect(tree.widgetItem(item));
    for (int x = 0; x < tree.viewport()->width(); ++x) {
        QPoint point(x, row.center().y());
        TreeItem hit = kNoTreeItem;
        if (tree.hitTest(point, &hit) == area && hit == item) return point;
    }
    return QPoint(-1, -1);
}

class TreeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        tree_ = std::make_unique<ObjectTree>();
        tree_->resize(400, 300);
        root_ = tree_->insertItem(kNoTreeItem, "Northwind", false);
        tables_ = tree_->insertItem(root_, "Tables", true);
        users_ = tree_->insertItem(tables_, "User Tables", true);
        orders_ = tree_->insertItem(users_, "Orders", true);
        customers_ = tree_->insertItem(users_, "Customers", true);
        tree_->expandAll();
        tree_->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree_.get()));
    }
    void cleanup() { tree_.reset(); }

    void firstChildInsertionReversesOrder() {
        QCOMPARE(tree_->itemText(tree_->firstChild(users_)), QStringLiteral("Customers"));
        QCOMPARE(tree_->itemText(tree_->nextSibling(customers_)), QStringLiteral("Orders"));
        QCOMPARE(tree_->nextSibling(orders_), kNoTreeItem);
        QCOMPARE(tree_->parentOf(orders_), users_);
        QCOMPARE(tree_->insertItem(123456, "nowhere", true), kNoTreeItem);
    }

    void sortChildrenSortsOneLevelByText() {
        TreeItem zeta = tree_->insertItem(users_, "zeta", true);
        tree_->insertItem(zeta, "b", true);
        tree_->insertItem(zeta, "a", true);
        tree_->sortChildren(users_);
        QCOMPARE(tree_->itemText(tree_->firstChild(users_)), QStringLiteral("Customers"));
        QCOMPARE(tree_->itemText(tree_->nextSibling(tree_->firstChild(users_))), QStringLiteral("Orders"));
        QCOMPARE(tree_->itemText(tree_->nextSibling(orders_)), QStringLiteral("zeta"));
        // One level only: zeta's children keep their order.
        QCOMPARE(tree_->itemText(tree_->firstChild(zeta)), QStringLiteral("a"));
        tree_->sortChildren(zeta);
        QCOMPARE(tree_->itemText(tree_->firstChild(zeta)), QStringLiteral("a"));
    }

    void itemDataAndBold() {
        QCOMPARE(tree_->itemData(orders_), int64_t(0));
        tree_->setItemData(orders_, 1234567890123LL);
        QCOMPARE(tree_->itemData(orders_), int64_t(1234567890123LL));
        tree_->setBold(orders_, true);
        QVERIFY(tree_->isBold(orders_));
        QVERIFY(!tree_->isBold(customers_));
    }

    void labelClickReportsTheItem() {
        QSignalSpy selected(tree_.get(), &ObjectTree::objectSelected);
        QPoint label = pointIn(*tree_, orders_, Area::Label);
        QVERIFY(label.x() >= 0);
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, label);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<TreeItem>(), orders_);
        QCOMPARE(tree_->selectedTreeItem(), orders_);
    }

    void checkBoxAndExpandButtonClicksReportNothing() {
        QSignalSpy selected(tree_.get(), &ObjectTree::objectSelected);
        QSignalSpy checked(tree_.get(), &ObjectTree::checkboxClicked);
        QPoint box = pointIn(*tree_, orders_, Area::CheckBox);
        QVERIFY(box.x() >= 0);
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(checked.count(), 1);
        QCOMPARE(tree_->checkState(orders_), CheckState::Checked);
        QCOMPARE(tree_->widgetItem(orders_)->checkState(0), Qt::Checked);
        QCOMPARE(tree_->widgetItem(users_)->checkState(0), Qt::PartiallyChecked);

        QPoint button = pointIn(*tree_, users_, Area::ExpandButton);
        QVERIFY(button.x() >= 0);
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, button);
        QVERIFY(!tree_->widgetItem(users_)->isExpanded());
        QCOMPARE(selected.count(), 0);
    }

    void keyboardNavigationReportsNothingAndSpaceToggles() {
        QSignalSpy selected(tree_.get(), &ObjectTree::objectSelected);
        tree_->setFocus();
        tree_->selectTreeItem(users_);
        QTest::keyClick(tree_.get(), Qt::Key_Down);
        QCOMPARE(tree_->selectedTreeItem(), customers_);
        QTest::keyClick(tree_.get(), Qt::Key_Space);
        QCOMPARE(tree_->checkState(customers_), CheckState::Checked);
        QCOMPARE(selected.count(), 0);
    }

    void checkingAFolderChecksEverythingBelowAndUncheckingOneMakesAncestorsTriState() {
        QVERIFY(tree_->toggleCheck(tables_));
        for (TreeItem item : {tables_, users_, orders_, customers_})
            QCOMPARE(tree_->widgetItem(item)->checkState(0), Qt::Checked);
        QCOMPARE(tree_->widgetItem(root_)->checkState(0), Qt::Checked);
        QVERIFY(tree_->toggleCheck(orders_));
        QCOMPARE(tree_->widgetItem(orders_)->checkState(0), Qt::Unchecked);
        for (TreeItem item : {users_, tables_, root_})
            QCOMPARE(tree_->widgetItem(item)->checkState(0), Qt::PartiallyChecked);
    }

    void disabledItemsTakeNoToggleAndStayOutOfTheSummary() {
        tree_->setItemEnabled(orders_, false);
        QVERIFY(!tree_->toggleCheck(orders_));
        QVERIFY(tree_->toggleCheck(customers_));
        QCOMPARE(tree_->widgetItem(users_)->checkState(0), Qt::Checked);
    }

    void deleteAllForgetsEveryHandle() {
        tree_->deleteAll();
        QCOMPARE(tree_->topLevelItemCount(), 0);
        QCOMPARE(tree_->itemText(orders_), QString());
        QCOMPARE(tree_->firstChild(root_), kNoTreeItem);
        tree_->setBold(orders_, true);  // a stale handle does nothing
    }

    void treeSinkWorksFromABackgroundThread() {
        TestPrompter prompter;
        RunContext context;
        MainWindow window(context, prompter);
        TreeSink& sink = window.treeSink();
        TreeItem folder = kNoTreeItem, last = kNoTreeItem;
        std::string text;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            folder = sink.insertItem(kNoTreeItem, "Views", false);
            sink.insertItem(folder, "B", true);
            last = sink.insertItem(folder, "A", true);
            sink.setItemData(last, 7);
            text = sink.itemText(sink.firstChild(folder));
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(text, std::string("A"));
        QCOMPARE(window.panes().tree()->itemData(last), int64_t(7));
        QCOMPARE(window.panes().tree()->topLevelItemCount(), 1);
    }

private:
    std::unique_ptr<ObjectTree> tree_;
    TreeItem root_ = kNoTreeItem, tables_ = kNoTreeItem, users_ = kNoTreeItem;
    TreeItem orders_ = kNoTreeItem, customers_ = kNoTreeItem;
};

}  // namespace

std::unique_ptr<QObject> makeTreeTest() { return std::make_unique<TreeTest>(); }

}  // namespace pw::ui::test

#include "TreeTest.moc"
