#pragma once
// The About box: header image, the application title as heading, the
// program's version, links to the maker's web site and mail addresses, a
// notice line and OK. OK, Enter and Esc close it. It can be dragged by any
// point of its area.

#include <QDialog>
#include <QPoint>

class QPushButton;

namespace pw::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QPushButton* okButton() const { return ok_; }
    // "Version 1.0".
    static QString versionText();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* ok_ = nullptr;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace pw::ui
