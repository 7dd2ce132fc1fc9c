#include "ui/StatusBar.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include "ui/AppTexts.h"

namespace pw::ui {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(true);
    const QString url = QString::fromUtf8(kProductUrl);
    link_ = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()), this);
    link_->setObjectName(QStringLiteral("productLink"));
    link_->setToolTip(QString::fromUtf8(kAppTitle));
    link_->setTextFormat(Qt::RichText);
    link_->setOpenExternalLinks(true);
    addWidget(link_);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    addWidget(separator);
    damageText_ = new QLabel(this);
    damageText_->setObjectName(QStringLiteral("damageText"));
    damageText_->setStyleSheet(QStringLiteral("QLabel { color: #b01010; }"));
    addPermanentWidget(damageText_);
    damageText_->hide();
    mappingText_ = new QLabel(this);
    mappingText_->setObjectName(QStringLiteral("mappingText"));
    mappingText_->setToolTip(QStringLiteral("The whole file is read in the background to find pages no table owns"));
    mappingBar_ = new QProgressBar(this);
    mappingBar_->setObjectName(QStringLiteral("mappingBar"));
    mappingBar_->setRange(0, 100);
    mappingBar_->setTextVisible(false);
    mappingBar_->setFixedSize(80, 12);
    addPermanentWidget(mappingText_);
    addPermanentWidget(mappingBar_);
    mappingText_->hide();
    mappingBar_->hide();
    title_ = new QLabel(QString::fromUtf8(kAppTitle), this);
    title_->setObjectName(QStringLiteral("titlePane"));
    addPermanentWidget(title_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progressBar"));
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->hide();
    setMinimumHeight(24);
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    placeProgressBar();
}

void StatusBar::placeProgressBar() {
    // Left 250, top 3, as wide as the bar less 560, 17 high.
    progress_->setGeometry(250, 3, qMax(0, width() - 560), 17);
    progress_->raise();
}

void StatusBar::setProgressRange(int lower, int upper) {
    progress_->setValue(progress_->minimum());
    progress_->setRange(lower, qMax(lower, upper));
    progress_->setValue(lower);
}

void StatusBar::setProgressPos(int position) {
    progress_->setValue(qBound(progress_->minimum(), position, progress_->maximum()));
}

void StatusBar::showMappingProgress(int percent) {
    const int shown = qBound(0, percent, 100);
    mappingText_->setText(QStringLiteral("Mapping pages: %1%").arg(shown));
    mappingBar_->setValue(shown);
    mappingText_->show();
    mappingBar_->show();
}

void StatusBar::hideMappingProgress() {
    mappingText_->hide();
    mappingBar_->hide();
    mappingText_->clear();
}

void StatusBar::showDamageSummary(const QString& text) {
    damageText_->setText(text);
    damageText_->setToolTip(text);
    damageText_->setVisible(!text.isEmpty());
}

void StatusBar::showProgress(bool show) {
    placeProgressBar();
    progress_->setVisible(show);
}

}  // namespace pw::ui
