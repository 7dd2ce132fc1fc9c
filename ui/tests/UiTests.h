#pragma once
// The GUI test suites, one QObject per window or concern.

#include <QObject>
#include <memory>
#include <vector>

namespace pw::ui::test {

std::unique_ptr<QObject> makeTreeTest();
std::unique_ptr<QObject> makeRecoveryOptionsDialogTest();
std::unique_ptr<QObject> makeAboutDialogTest();
std::unique_ptr<QObject> makeMainWindowTest();
std::unique_ptr<QObject> makeRecoveryWorkerTest();
std::unique_ptr<QObject> makeStartUpTest();
std::unique_ptr<QObject> makeEndToEndTest();
std::unique_ptr<QObject> makeSaveCommandTest();
std::unique_ptr<QObject> makeRecordGridTest();
std::unique_ptr<QObject> makeBackgroundMappingTest();
std::unique_ptr<QObject> makeDamageViewTest();

inline std::vector<std::unique_ptr<QObject>> makeSuites() {
    std::vector<std::unique_ptr<QObject>> suites;
    suites.push_back(makeTreeTest());
    suites.push_back(makeRecoveryOptionsDialogTest());
    suites.push_back(makeAboutDialogTest());
    suites.push_back(makeStartUpTest());
    suites.push_back(makeRecoveryWorkerTest());
    suites.push_back(makeMainWindowTest());
    suites.push_back(makeEndToEndTest());
    suites.push_back(makeSaveCommandTest());
    suites.push_back(makeRecordGridTest());
    suites.push_back(makeBackgroundMappingTest());
    suites.push_back(makeDamageViewTest());
    return suites;
}

}  // namespace pw::ui::test
