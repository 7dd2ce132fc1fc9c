#pragma once
// The command bar at the top of the main window: one category "Pagewright"
// with one panel holding the commands Open, Stop, Save, Help and About, drawn
// as large buttons with their text under the image, and after them the
// buttons that show the side views.

#include <QWidget>
#include <map>

class QAction;
class QHBoxLayout;

namespace pw::ui {

enum class Command { Open = 313, Stop = 314, Save = 315, Help = 319, About = 320 };

class CommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CommandBar(QWidget* parent = nullptr);
    QAction* action(Command command) const;
    // Adds a button for `action` after the commands (the side views).
    void addViewButton(QAction* action);

private:
    std::map<Command, QAction*> actions_;
    QHBoxLayout* buttons_ = nullptr;
    bool separated_ = false;
};

}  // namespace pw::ui
