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

void LogPane::appendLine(const QString& text) {
    const int index = lineCount_++;
    list_->insertLine(index, text);
    file_.writeLine(text.toStdString());
    if (text != QString::fromUtf8(kStopLogged)) progressLine_ = index;
}

void LogPane::replaceLastLine(const QString& text) { list_->replaceLine(progressLine_, text); }

void LogPane::writeFileLine(const QString& text) { file_.writeLine(text.toStdString()); }

void LogPane::writeFileLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) file_.writeLine(line);
}

}  // namespace pw::ui
