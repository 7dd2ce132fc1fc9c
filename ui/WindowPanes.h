#pragma once
// The panes and bars of the main window, as the pieces that fill them see
// them: the engine's sinks, the commands and the flows talk to these
// directly. The window creates them and they live as long as it does.

class QAction;

namespace pw::ui {

class CaptionBar;
class CommandBar;
class ContentPane;
class LogList;
class LogPane;
class ObjectTree;
class ObjectTreePane;
class StatusBar;
enum class Command;

struct WindowPanes {
    CommandBar* commandBar = nullptr;
    CaptionBar* caption = nullptr;
    ObjectTreePane* treePane = nullptr;
    LogPane* log = nullptr;
    ContentPane* content = nullptr;
    StatusBar* status = nullptr;

    ObjectTree* tree() const;
    LogList* logList() const;
    QAction* action(Command command) const;
};

}  // namespace pw::ui
