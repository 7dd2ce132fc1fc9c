#include "ui/ContentPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/DamageBanner.h"
#include "ui/Icons.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"

namespace pw::ui {
namespace {

QFont panelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

QToolButton* pagingButton(QWidget* parent, const QIcon& icon, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(false);
    button->setFont(panelFont());
    button->setMinimumWidth(50);
    return button;
}

}  // namespace

ContentPane::ContentPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("contentPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    gridPage_ = new QWidget(stack_);
    auto* gridLayout = new QVBoxLayout(gridPage_);
    gridLayout->setContentsMargins(0, 0, 0, 2);
    gridLayout->setSpacing(2);
    damageBanner_ = new DamageBanner(gridPage_);
    gridLayout->addWidget(damageBanner_);
    grid_ = new RecordGrid(gridPage_);
    gridLayout->addWidget(grid_, 1);
    auto* band = new QHBoxLayout;
    band->setContentsMargins(8, 0, 8, 0);
    pageLabel_ = new QLabel(gridPage_);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setFont(panelFont());
    pageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previous_ = pagingButton(gridPage_, icons::previousRecords(), QStringLiteral("Previous Records"));
    previous_->setObjectName(QStringLiteral("previousRecords"));
    next_ = pagingButton(gridPage_, icons::nextRecords(), QStringLiteral("Next Records"));
    next_->setObjectName(QStringLiteral("nextRecords"));
    filterNote_ = new QLabel(gridPage_);
    filterNote_->setObjectName(QStringLiteral("filterNote"));
    filterNote_->setFont(panelFont());
    filterNote_->setStyleSheet(QStringLiteral("QLabel { color: #1a5fb4; }"));
    band->addWidget(pageLabel_);
    band->addSpacing(16);
    band->addWidget(filterNote_, 1);
    band->addWidget(previous_);
    band->addWidget(next_);
    gridLayout->addLayout(band);
    stack_->addWidget(gridPage_);

    definition_ = new QPlainTextEdit(stack_);
    definition_->setObjectName(QStringLiteral("definitionWindow"));
    definition_->setReadOnly(true);
    definition_->setLineWrapMode(QPlainTextEdit::NoWrap);
    definition_->setFont(panelFont());
    stack_->addWidget(definition_);

    RecordGridModel* model = grid_->model();
    connect(model, &QAbstractItemModel::modelReset, this, &ContentPane::updateFilterNote);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ContentPane::updateFilterNote);
    connect(previous_, &QToolButton::clicked, this, &ContentPane::previousRecordsClicked);
    connect(next_, &QToolButton::clicked, this, &ContentPane::nextRecordsClicked);
    showRecordList(false);
}

QTableView* ContentPane::recordList() const { return grid_->view(); }

void ContentPane::updateFilterNote() {
    const RecordGridModel* model = grid_->model();
    const auto& page = model->page();
    const int shown = model->rowCount();
    if (!page || size_t(shown) == page->rowCount()) {
        filterNote_->clear();
        return;
    }
    filterNote_->setText(QStringLiteral("%1 of %2 rows shown by the filters").arg(shown).arg(page->rowCount()));
}

void ContentPane::showRecordPage(const std::shared_ptr<const RecordPage>& page) { grid_->showPage(page); }
void ContentPane::clearRecordList() { grid_->clear(); }
int ContentPane::rowCount() const { return grid_->model()->rowCount(); }
int ContentPane::columnCount() const { return grid_->model()->columnCount(); }
QString ContentPane::cellText(int row, int column) const { return grid_->model()->fullText(row, column); }
QString ContentPane::headerText(int column) const { return grid_->model()->headingText(column); }

void ContentPane::showRecordList(bool show) {
    stack_->setCurrentWidget(show ? gridPage_ : static_cast<QWidget*>(definition_));
}
bool ContentPane::recordListShown() const { return stack_->currentWidget() == gridPage_; }

void ContentPane::setDefinitionText(const QString& text) { definition_->setPlainText(text); }
QString ContentPane::definitionText() const { return definition_->toPlainText(); }
void ContentPane::setPageLabel(const QString& text) { pageLabel_->setText(text); }
QString ContentPane::pageLabelText() const { return pageLabel_->text(); }
void ContentPane::setPreviousEnabled(bool enabled) { previous_->setEnabled(enabled); }
void ContentPane::setNextEnabled(bool enabled) { next_->setEnabled(enabled); }

}  // namespace pw::ui
