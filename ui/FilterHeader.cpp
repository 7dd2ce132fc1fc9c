#include "ui/FilterHeader.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

namespace pw::ui {
namespace {

constexpr int kTypingPauseMilliseconds = 250;
constexpr int kBoxMargin = 2;

const char* const kFilterHelp =
    "Filter: text it contains · = x · <> x · < x · <= x · > x · >= x · a..b · /pattern/ · NULL · NOT NULL";

}  // namespace

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kTypingPauseMilliseconds);
    connect(pause_, &QTimer::timeout, this, [this] {
        if (QLineEdit* edit = box(pendingColumn_)) emit filterChanged(pendingColumn_, edit->text());
    });
    connect(this, &QHeaderView::sectionResized, this, [this] { placeBoxes(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { placeBoxes(); });
}

int FilterHeader::boxHeight() const { return boxes_.empty() ? 0 : boxes_.front()->sizeHint().height(); }

void FilterHeader::setBoxes(int count, const std::vector<QString>& texts) {
    while (int(boxes_.size()) > count) {
        delete boxes_.back();
        boxes_.pop_back();
    }
    while (int(boxes_.size()) < count) {
        const int column = int(boxes_.size());
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("filter%1").arg(column));
        edit->setPlaceholderText(QStringLiteral("Filter"));
        edit->setClearButtonEnabled(true);
        edit->setToolTip(QString::fromUtf8(kFilterHelp));
        connect(edit, &QLineEdit::textEdited, this, [this, column] {
            if (pendingColumn_ != column && pause_->isActive()) {
                pause_->stop();
                if (QLineEdit* earlier = box(pendingColumn_)) emit filterChanged(pendingColumn_, earlier->text());
            }
            pendingColumn_ = column;
            pause_->start();
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, column] {
            pause_->stop();
            if (QLineEdit* edit = box(column)) emit filterChanged(column, edit->text());
        });
        boxes_.push_back(edit);
        edit->show();
    }
    for (int c = 0; c < count; ++c) {
        const QString text = size_t(c) < texts.size() ? texts[size_t(c)] : QString();
        if (boxes_[size_t(c)]->text() != text) boxes_[size_t(c)]->setText(text);
        setBoxProblem(c, QString());
    }
    updateGeometries();
}

QLineEdit* FilterHeader::box(int column) const {
    return column >= 0 && size_t(column) < boxes_.size() ? boxes_[size_t(column)] : nullptr;
}

void FilterHeader::setBoxProblem(int column, const QString& problem) {
    QLineEdit* edit = box(column);
    if (!edit) return;
    edit->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    edit->setToolTip(problem.isEmpty() ? QString::fromUtf8(kFilterHelp) : problem);
}

void FilterHeader::clearBoxes() {
    for (QLineEdit* edit : boxes_) edit->clear();
}

QSize FilterHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (!boxes_.empty()) size.setHeight(size.height() + boxHeight() + 2 * kBoxMargin);
    return size;
}

void FilterHeader::updateGeometries() {
    if (!boxes_.empty()) setViewportMargins(0, 0, 0, boxHeight() + 2 * kBoxMargin);
    else setViewportMargins(0, 0, 0, 0);
    QHeaderView::updateGeometries();
    placeBoxes();
}

void FilterHeader::placeBoxes() {
    const int top = QHeaderView::sizeHint().height() + kBoxMargin;
    for (size_t c = 0; c < boxes_.size(); ++c) {
        const int section = int(c);
        boxes_[c]->setGeometry(sectionViewportPosition(section) + kBoxMargin, top,
                               std::max(0, sectionSize(section) - 2 * kBoxMargin), boxHeight());
        boxes_[c]->setVisible(!isSectionHidden(section));
    }
}

}  // namespace pw::ui
