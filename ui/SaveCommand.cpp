#include "ui/SaveCommand.h"

#include <filesystem>

#include <QMetaObject>

#include "catalog/Database.h"
#include "export/Exporter.h"
#include "export/SqlScriptWriter.h"
#include "ui/AppTexts.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/Prompter.h"
#include "ui/SaveDialog.h"

namespace pw::ui {
namespace {

TreeItem childNamed(const ObjectTree& tree, TreeItem parent, const QString& text) {
    for (TreeItem item = tree.firstChild(parent); item != kNoTreeItem; item = tree.nextSibling(item))
        if (tree.itemText(item) == text) return item;
    return kNoTreeItem;
}

}  // namespace

std::vector<std::string> SaveCommand::checkedUserTables(const ObjectTree& tree) {
    std::vector<std::string> names;
    for (int top = 0; top < tree.topLevelItemCount(); ++top) {
        TreeItem root = tree.handleOf(tree.topLevelItem(top));
        TreeItem tables = childNamed(tree, root, QStringLiteral("Tables"));
        TreeItem user = tables == kNoTreeItem ? kNoTreeItem : childNamed(tree, tables, QStringLiteral("User Tables"));
        if (user == kNoTreeItem) continue;
        for (TreeItem item = tree.firstChild(user); item != kNoTreeItem; item = tree.nextSibling(item))
            if (tree.checkModel().isChecked(item)) names.push_back(tree.itemText(item).toStdString());
    }
    return names;
}

std::vector<std::string> SaveCommand::existingOutputs(const ExportOptions& options,
                                                      const std::vector<std::string>& tableNames) {
    std::vector<std::string> existing;
    std::error_code ec;
    auto check = [&](const std::filesystem::path& path) {
        if (std::filesystem::exists(path, ec)) existing.push_back(path.string());
    };
    std::filesystem::path folder(options.outputPath);
    switch (options.target) {
        case ExportTarget::Sqlite: check(folder); break;
        case ExportTarget::Csv:
            for (const std::string& table : tableNames) check(folder / (safeFileName(table) + ".csv"));
            break;
        case ExportTarget::SqlScript:
            if (options.scriptPerTable) {
                for (const std::string& table : tableNames) check(folder / (safeFileName("dbo." + table) + ".sql"));
                check(folder / (safeFileName(options.databaseName) + "_objects.sql"));
            } else {
                check(folder / (safeFileName(options.databaseName) + ".sql"));
            }
            break;
    }
    return existing;
}

void SaveCommand::operator()() {
    Prompter& prompter = window_.prompter();
    EngineHolder& engine = window_.engine();
    if (!engine.hasDatabase() || !engine.hasFile()) {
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
    if (window_.tree()) options.tables = checkedUserTables(*window_.tree());
    options.databaseName = scriptBaseName(engine.file->databaseName);
    options.sourcePath = engine.file->path;

    std::vector<std::string> names = options.tables;
    if (names.empty())
        for (const CatalogObject& object : engine.database->objects)
            if (object.type == "U " && !object.name.empty()) names.push_back(object.name);
    std::vector<std::string> existing = existingOutputs(options, names);
    if (!existing.empty()) {
        QString text = QString::fromStdString(existing.front()) +
                       (existing.size() > 1 ? QStringLiteral(" and %1 other file(s)").arg(existing.size() - 1) : QString()) +
                       QStringLiteral(" already exist. Do you want to replace them?");
        if (!prompter.askYesNo(&window_, text, PromptIcon::Question)) return;
        options.overwrite = true;
    }

    RunContext& context = window_.context();
    context.isRunning = true;
    context.stopRequested = false;
    window_.showProgress(true);
    window_.setCaptionText(QStringLiteral("Saving recovered data..........."));
    MainWindow* window = &window_;
    bool started = window_.runInBackground([window, options] {
        EngineHolder& holder = window->engine();
        ExportSummary summary = exportDatabase(*holder.database, *holder.file, window->context(), options);
        QMetaObject::invokeMethod(
            window,
            [window, summary] {
                window->context().isRunning = false;
                window->context().stopRequested = false;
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
                if (!summary.ok)
                    window->prompter().error(window, QString::fromStdString(summary.error));
                else
                    window->prompter().information(window, summary.stopped ? QStringLiteral("Saving process stopped.")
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
