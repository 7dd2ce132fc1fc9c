#pragma once
// The band above the record grid that says what the read of the table shown
// lost: "688 of 830 rows read (catalog count); 3 pages lost, 1 page
// suspect — Details". Details asks for the Damage pane. Hidden unless the
// table lost data.

#include <QFrame>

class QLabel;

namespace pw::ui {

class DamageBanner : public QFrame {
    Q_OBJECT
public:
    explicit DamageBanner(QWidget* parent = nullptr);

    // Shows `text` with the Details link.
    void showDamage(const QString& text);
    void clear();
    // The text shown (without the link); empty while hidden.
    QString text() const { return text_; }
    QLabel* label() const { return label_; }

signals:
    void detailsRequested();

private:
    QLabel* label_ = nullptr;
    QString text_;
};

}  // namespace pw::ui
