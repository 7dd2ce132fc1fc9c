#include "ui/WindowPanes.h"

#include "ui/CommandBar.h"
#include "ui/LogPane.h"
#include "ui/ObjectTreePane.h"

namespace pw::ui {

ObjectTree* WindowPanes::tree() const { return treePane->tree(); }
LogList* WindowPanes::logList() const { return log->list(); }
QAction* WindowPanes::action(Command command) const { return commandBar->action(command); }

}  // namespace pw::ui
