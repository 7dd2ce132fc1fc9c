#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "ui/AboutDialog.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

class AboutDialogTest : public QObject {
    Q_OBJECT

private slots:
    void enterAndEscapeCloseTheBox() {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            AboutDialog box;
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QCOMPARE(box.windowTitle(), QStringLiteral("Orvex Pagewright"));
            QTest::keyClick(&box, key);
            QVERIFY(!box.isVisible());
            QCOMPARE(box.result(), key == Qt::Key_Escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
        }
    }

    void theVersionIsShown() {
        AboutDialog box;
        QLabel* version = box.findChild<QLabel*>(QStringLiteral("aboutVersion"));
        QVERIFY(version);
        QCOMPARE(version->text(), QStringLiteral("Version " PW_VERSION));
        QVERIFY(QStringLiteral(PW_VERSION).contains(QLatin1Char('.')));
    }

    void okClosesTheBox() {
        AboutDialog box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    void linksCarryTheirToolTips() {
        AboutDialog box;
        QStringList tips;
        for (QPushButton* button : box.findChildren<QPushButton*>())
            if (!button->toolTip().isEmpty()) tips << button->toolTip();
        QCOMPARE(tips, (QStringList{QStringLiteral("Company website"), QStringLiteral("Support email address"),
                                    QStringLiteral("Sales email address")}));
    }
};

}  // namespace

std::unique_ptr<QObject> makeAboutDialogTest() { return std::make_unique<AboutDialogTest>(); }

}  // namespace pw::ui::test

#include "AboutDialogTest.moc"
