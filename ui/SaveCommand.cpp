#include "ui/SaveCommand.h"

#include <filesystem>

#include <QMetaObject>

#include "catalog/Database.h"
#include "export/Exporter.h"
#include "export/SqlScriptWriter.h"
#include "presentation/ObjectDisplay.h"
#include "rows/OpenedDatabase.h"
#include "ui/AppTexts.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/Prompter.h"
#include "ui/SaveDialog.h"

namespace pw::ui {

std::vector<int32_t> SaveCommand::checkedUserTables(const ObjectTree& tree, TreeItem userTables) {
    std::vector<int32_t> ids;
    if (userTables == kNoTreeItem) return ids;
    for (TreeItem item = tree.firstChild(userTables); item != kNoTreeItem; item = tree.nextSibling(item))
        if (tree.checkModel().isChecked(item) && tree.itemData(item) != 0) ids.push_back(int32_t(tree.itemData(item)));
    return ids;
}

std::vector<SaveCommand::PartlyChecked> SaveCommand::partlyCheckedUserTables(const ObjectTree& tree,
                                                                             TreeItem userTables) {
    std::vector<PartlyChecked> tables;
    if (userTables == kNoTreeItem) return tables;
    for (TreeItem item = tree.firstChild(userTables); item != kNoTreeItem; item = tree.nextSibling(item)) {
        if (tree.checkModel().displayState(item) != CheckState::Mixed || tree.itemData(item) == 0) continue;
        PartlyChecked table;
        table.tableId = int32_t(tree.itemData(item));
        table.name = tree.itemText(item);
        for (TreeItem folder = tree.firstChild(item); folder != kNoTreeItem; folder = tree.nextSibling(folder)) {
            if (tree.itemText(folder) != QString::fromLatin1(treeText::kColumns)) continue;
            for (TreeItem column = tree.firstChild(folder); column != kNoTreeItem; column = tree.nextSibling(column)) {
                ++table.columns;
                if (tree.checkModel().isChecked(column)) ++table.checkedColumns;
            }
        }
        tables.push_back(table);
    }
    return tables;
}

QString SaveCommand::partlyCheckedQuestion(const std::vector<PartlyChecked>& tables) {
    QStringList names;
    for (const PartlyChecked& table : tables)
        names << QStringLiteral("%1 (%2 of %3 columns checked)")
                     .arg(table.name)
                     .arg(table.checkedColumns)
                     .arg(table.columns);
    return QStringLiteral("Tables are saved with all their columns. These tables are only partly checked: ") +
           names.join(QStringLiteral(", ")) + QStringLiteral(". Save them with all their columns?");
}

std::vector<std::string> SaveCommand::existingOutputs(const OpenedDatabase& database, const ExportOptions& options,
                                                      const std::vector<int32_t>& tableIds) {
    std::vector<std::string> existing;
    std::error_code ec;
    auto check = [&](const std::filesystem::path& path) {
        if (std::filesystem::exists(path, ec)) existing.push_back(path.string());
    };
    const Database& catalog = database.catalog();
    const std::filesystem::path folder(options.outputPath);
    const std::string scriptBase = safeFileName(options.databaseName.empty() ? "database" : options.databaseName);
    // The file names the writers give each table.
    for (int32_t id : tableIds) {
        const CatalogObject* table = catalog.objectById(id);
        if (!table) continue;
        const std::string schema = catalog.schemaNameOf(*table);
        if (options.target == ExportTarget::Csv)
            check(folder / (safeFileName(schema == "dbo" ? table->name : schema + "." + table->name) + ".csv"));
        else if (options.target == ExportTarget::SqlScript && options.scriptPerTable)
            check(folder / (safeFileName(schema + "." + table->name) + ".sql"));
    }
    if (options.target == ExportTarget::Sqlite) check(folder);
    if (options.target == ExportTarget::SqlScript)
        check(folder / (scriptBase + (options.scriptPerTable ? "_objects" : "") + ".sql"));
    return existing;
}

void SaveCommand::operator()() {
    Prompter& prompter = window_.prompter();
    EngineHolder& engine = window_.engine();
    if (!engine.hasDatabase()) {
        prompter.information(&window_, QStringLiteral("Please open a database file to save its recovered data."));
        return;
    }
    ExportOptions options;
    if (chooseOptions) {
        if (!chooseOptions(options)) return;
    } else {
        SaveDialog dialog(prompter, &window_);
        if (dialog.exec() != QDialog::Accepted) return;
        options = dialog.options();
    }
    const OpenedDatabase& database = *engine.database;
    if (!onlyTables.empty()) {
        options.tableIds = onlyTables;
    } else if (window_.tree()) {
        const TreeItem userTables = window_.objectDisplay().treeBuilder().folders().userTables;
        options.tableIds = checkedUserTables(*window_.tree(), userTables);
        const std::vector<PartlyChecked> partly = partlyCheckedUserTables(*window_.tree(), userTables);
        if (!partly.empty()) {
            if (!prompter.askYesNo(&window_, partlyCheckedQuestion(partly), PromptIcon::Question)) return;
            for (const PartlyChecked& table : partly) {
                options.tableIds.push_back(table.tableId);
                if (table.checkedColumns < table.columns)
                    window_.appendLogLine(QStringLiteral("%1: saved with all %2 columns (%3 checked).")
                                              .arg(table.name)
                                              .arg(table.columns)
                                              .arg(table.checkedColumns));
            }
        }
    }
    options.databaseName = scriptBaseName(database.file().databaseName());
    options.sourcePath = database.file().path();

    std::vector<int32_t> ids = options.tableIds;
    if (ids.empty())
        for (const CatalogObject& object : database.catalog().objects())
            if (object.type == "U " && !object.name.empty()) ids.push_back(object.objectId);
    std::vector<std::string> existing = existingOutputs(database, options, ids);
    if (!existing.empty()) {
        QString text =
            QString::fromStdString(existing.front()) +
            (existing.size() > 1 ? QStringLiteral(" and %1 other file(s)").arg(existing.size() - 1) : QString()) +
            QStringLiteral(" already exist. Do you want to replace them?");
        if (!prompter.askYesNo(&window_, text, PromptIcon::Question)) return;
        options.overwrite = true;
    }

    RunContext& context = window_.context();
    context.isRunning = true;
    window_.showProgress(true);
    window_.setCaptionText(QStringLiteral("Saving recovered data..........."));
    MainWindow* window = &window_;
    const JobControl job = context.job();
    const ReadChoices read = window_.engine().read;
    const CollationList collations = context.options.collations;
    bool started = window_.runInBackground([window, options, job, read, collations] {
        ExportSummary summary = exportDatabase(*window->engine().database, job, options, read, collations);
        QMetaObject::invokeMethod(
            window,
            [window, summary] {
                window->context().isRunning = false;
                window->showProgress(false);
                uint64_t rows = 0, undecodable = 0;
                for (const TableExportSummary& table : summary.tables) {
                    rows += table.rows;
                    undecodable += table.undecodableValues;
                }
                QString line = QStringLiteral("Saved %1 rows of %2 table(s); %3 values could not be decoded.")
                                   .arg(rows)
                                   .arg(summary.tables.size())
                                   .arg(undecodable);
                window->appendLogLine(line);
                window->setCaptionText(line);
                if (!summary.ok) window->prompter().error(window, QString::fromStdString(summary.error));
                else
                    window->prompter().information(window, summary.stopped
                                                               ? QStringLiteral("Saving process stopped.")
                                                               : QStringLiteral("Saving process completed."));
            },
            Qt::BlockingQueuedConnection);
    });
    if (!started) {
        context.isRunning = false;
        window_.showProgress(false);
        prompter.information(&window_, QString::fromUtf8(kWaitForRunning));
    }
}

}  // namespace pw::ui
