#include "ui/DamageBanner.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pw::ui {

DamageBanner::DamageBanner(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("damageBanner"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#damageBanner { background: #fff1d6; border: 1px solid #e0a030; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("damageBannerText"));
    label_->setTextFormat(Qt::RichText);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    layout->addWidget(label_, 1);
    connect(label_, &QLabel::linkActivated, this, [this] { emit detailsRequested(); });
    hide();
}

void DamageBanner::showDamage(const QString& text) {
    text_ = text;
    label_->setText(text.toHtmlEscaped() + QStringLiteral(" \u2014 <a href=\"details\">Details</a>"));
    show();
}

void DamageBanner::clear() {
    text_.clear();
    label_->clear();
    hide();
}

}  // namespace pw::ui
