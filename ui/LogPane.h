#pragma once
// The log pane "Output", docked at the bottom: the visible side of the log,
// and the owner of the log file a run writes (RecoveryLog). Lines appended
// here go to both; the display's row reports replace the last line the work
// appended (a Stop note is never replaced). The pane can be resized and
// docked but neither floated nor closed.

#include <QDockWidget>
#include <string>
#include <vector>

#include "base/RecoveryLog.h"

namespace pw::ui {

class LogList;

// Texts the window adds to the log.
inline constexpr const char* kStopLogged = "Process stopped by the user.";

class LogPane : public QDockWidget {
    Q_OBJECT
public:
    explicit LogPane(QWidget* parent = nullptr);
    LogList* list() const { return list_; }
    RecoveryLog& file() { return file_; }

    // One line into the pane and the log file.
    void appendLine(const QString& text);
    // The line the work appended last, replaced in the pane only.
    void replaceLastLine(const QString& text);
    // Lines for the log file only.
    void writeFileLine(const QString& text);
    void writeFileLines(const std::vector<std::string>& lines);

private:
    LogList* list_ = nullptr;
    RecoveryLog file_;
    int lineCount_ = 0;
    // The pane line the display's row reports replace.
    int progressLine_ = -1;
};

}  // namespace pw::ui
