#pragma once
// The Save command: asks where and how to save ("Select Saving Mode"),
// confirms replacing existing files, then exports the checked user tables
// (all of them when none is checked) on the background thread, with
// progress, Stop and a log line per table. Tables are named to the export
// by object id, so tables of one name in two schemas stay apart.
//
// A table whose box is only partly checked (some of its columns
// unchecked) is never left out silently: the export writes whole tables,
// so the command asks whether to save such tables with all their columns
// (Yes), or to go back and change the checks (No: nothing is saved).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "export/ExportOptions.h"
#include "presentation/TreeSink.h"

namespace pw {
class OpenedDatabase;
}

namespace pw::ui {

class MainWindow;
class ObjectTree;

class SaveCommand {
public:
    explicit SaveCommand(MainWindow& window) : window_(window) {}
    // Runs on the window thread when the application is idle.
    void operator()();

    // The object ids (item data) of the checked items under `userTables`.
    static std::vector<int32_t> checkedUserTables(const ObjectTree& tree, TreeItem userTables);
    // The tables under `userTables` whose box is partly checked.
    struct PartlyChecked {
        int32_t tableId = 0;
        QString name;
        int checkedColumns = 0;
        int columns = 0;
    };
    static std::vector<PartlyChecked> partlyCheckedUserTables(const ObjectTree& tree, TreeItem userTables);
    // "Orders (13 of 14 columns checked), …".
    static QString partlyCheckedQuestion(const std::vector<PartlyChecked>& tables);

    // Saves these tables and no others (the record list's "Export this
    // table"); empty: the checked ones.
    std::vector<int32_t> onlyTables;
    // Output files of `options` that exist already, for the tables `tableIds`.
    static std::vector<std::string> existingOutputs(const OpenedDatabase& database, const ExportOptions& options,
                                                    const std::vector<int32_t>& tableIds);

    // Tests replace the dialog: returns false for Cancel.
    std::function<bool(ExportOptions&)> chooseOptions;

private:
    MainWindow& window_;
};

}  // namespace pw::ui
