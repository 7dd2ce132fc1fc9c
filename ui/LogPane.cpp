#include "ui/LogPane.h"

#include "ui/LogList.h"

namespace pw::ui {

LogPane::LogPane(QWidget* parent) : QDockWidget(QStringLiteral("Output"), parent) {
    setObjectName(QStringLiteral("logPane"));
    setFeatures(QDockWidget::DockWidgetMovable);
    setContextMenuPolicy(Qt::PreventContextMenu);
    list_ = new LogList(this);
    list_->setObjectName(QStringLiteral("logList"));
    setWidget(list_);
    setFocusProxy(list_);
}

}  // namespace pw::ui
