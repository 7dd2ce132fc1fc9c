#pragma once
// The status bar: the product's web link, a separator, the application
// title at the right, and the progress bar, hidden except while work runs.
// Left of the title, the background mapping pass shows its own small text
// and bar ("Mapping pages: 42%") while it runs, and the loss the last table
// read met stays until the next run.

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace pw::ui {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    QProgressBar* progressBar() const { return progress_; }
    // Position 0, then the range lower .. upper.
    void setProgressRange(int lower, int upper);
    void setProgressPos(int position);
    void showProgress(bool show);
    // The background pass: its percent shown, or its text and bar hidden.
    void showMappingProgress(int percent);
    void hideMappingProgress();
    QLabel* mappingLabel() const { return mappingText_; }
    // The loss the last table read met ("dbo.Orders: 688 of 830 rows read
    // …"), shown left of the title; empty: hidden.
    void showDamageSummary(const QString& text);
    QLabel* damageLabel() const { return damageText_; }
    QProgressBar* mappingBar() const { return mappingBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeProgressBar();

    QLabel* link_ = nullptr;
    QLabel* title_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* mappingText_ = nullptr;
    QLabel* damageText_ = nullptr;
    QProgressBar* mappingBar_ = nullptr;
};

}  // namespace pw::ui
