#pragma once
// The log pane "Output", docked at the bottom: the visible side of the log.
// The pane can be resized and docked but neither floated nor closed.

#include <QDockWidget>

namespace pw::ui {

class LogList;

class LogPane : public QDockWidget {
    Q_OBJECT
public:
    explicit LogPane(QWidget* parent = nullptr);
    LogList* list() const { return list_; }

private:
    LogList* list_ = nullptr;
};

}  // namespace pw::ui
