#pragma once
// The tree pane "MS SQL Database Objects", docked at the left: the object
// tree inside a one-pixel frame. The pane can be resized and docked but
// neither floated nor closed.

#include <QDockWidget>

namespace pw::ui {

class ObjectTree;

class ObjectTreePane : public QDockWidget {
    Q_OBJECT
public:
    explicit ObjectTreePane(QWidget* parent = nullptr);
    ObjectTree* tree() const { return tree_; }

private:
    ObjectTree* tree_ = nullptr;
};

}  // namespace pw::ui
