#include "ui/RecordGridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>
#include <numeric>

#include "presentation/ValueOrder.h"
#include "values/ValueText.h"

namespace pw::ui {
namespace {

// U+21B5 DOWNWARDS ARROW WITH CORNER LEFTWARDS stands for a line break in a cell.
const QChar kLineBreakMark(0x21B5);
const QChar kEllipsis(0x2026);

QString textOf(const Value& value) { return QString::fromStdString(listedText(value)); }

// What a cell shows: one line, trailing padding dropped (a padded nchar
// would otherwise look cut off), at most kCellTextLength characters.
QString cellText(const Value& value) {
    if (value.isNull()) return QString::fromLatin1(kNullText);
    QString text = QString::fromStdString(valueText(value));
    // Twice the length shown: the text is cut at the length shown later.
    constexpr qsizetype kKeptLength = qsizetype(RecordGridModel::kCellTextLength) * 2;
    if (text.size() > kKeptLength) text.truncate(kKeptLength);
    text.replace(QLatin1String("\r\n"), QString(kLineBreakMark));
    text.replace(QLatin1Char('\n'), kLineBreakMark);
    text.replace(QLatin1Char('\r'), kLineBreakMark);
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    if (text.size() > RecordGridModel::kCellTextLength) {
        text.truncate(RecordGridModel::kCellTextLength);
        text += kEllipsis;
    }
    return text;
}

bool isPlaceholder(const Value& value) {
    return value.kind == ValueKind::LargeValueReference || value.kind == ValueKind::Invalid;
}

}  // namespace

QColor stateTint(RowState state) {
    switch (state) {
        case RowState::Ghost: return QColor(255, 224, 224);
        case RowState::Carved: return QColor(255, 236, 204);
        case RowState::Forwarded: return QColor(224, 236, 255);
        case RowState::Orphan: return QColor(238, 226, 255);
        case RowState::Suspect:
        case RowState::Live: break;
    }
    return QColor();
}

QString originText(const RowOrigin& origin) {
    const QString page = QStringLiteral("%1:%2").arg(origin.page.fileNumber).arg(origin.page.pageNumber);
    if (origin.slot >= 0) return page + QStringLiteral(" slot %1").arg(origin.slot);
    return page + QStringLiteral(" @ 0x%1").arg(origin.offset, 4, 16, QLatin1Char('0'));
}

RecordGridModel::RecordGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordGridModel::setPage(std::shared_ptr<const RecordPage> page) {
    beginResetModel();
    const bool sameTable = page && page_ && page->tableId == page_->tableId && page->lostUnitId == page_->lostUnitId &&
                           page->columns.size() == page_->columns.size() &&
                           page->withRecordState == page_->withRecordState;
    page_ = std::move(page);
    if (!sameTable) {
        filters_.clear();
        filterTexts_.clear();
        sortColumn_ = -1;
        sortOrder_ = Qt::AscendingOrder;
    }
    const size_t columns = size_t(columnCount());
    filters_.resize(columns);
    filterTexts_.resize(columns);
    rebuildRows();
    endResetModel();
}

void RecordGridModel::setOriginShown(bool shown) {
    if (shown == originShown_) return;
    beginResetModel();
    originShown_ = shown;
    const size_t columns = size_t(columnCount());
    filters_.resize(columns);
    filterTexts_.resize(columns);
    if (sortColumn_ >= int(columns)) sortColumn_ = -1;
    rebuildRows();
    endResetModel();
}

int RecordGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !page_ ? 0 : int(rows_.size());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !page_) return 0;
    return int(page_->columns.size()) + (page_->withRecordState ? 1 : 0) + (originShown_ ? 1 : 0);
}

RecordGridModel::ColumnKind RecordGridModel::columnKind(int column) const {
    if (!page_ || column < int(page_->columns.size())) return ColumnKind::Value;
    if (page_->withRecordState && column == int(page_->columns.size())) return ColumnKind::State;
    return ColumnKind::Origin;
}

int RecordGridModel::listedColumn(int column) const {
    return page_ && column >= 0 && column < int(page_->columns.size()) ? column : -1;
}

int RecordGridModel::pageRow(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? int(rows_[size_t(row)]) : -1;
}

const Value* RecordGridModel::valueAt(const QModelIndex& index) const {
    const int row = pageRow(index.row());
    const int listed = listedColumn(index.column());
    if (row < 0 || listed < 0) return nullptr;
    const RowView values = page_->rows.row(size_t(row));
    const size_t at = page_->columns[size_t(listed)].valueIndex;
    return at < values.size() ? &values[at] : nullptr;
}

const RowOrigin* RecordGridModel::originAt(int row) const {
    const int pageRowIndex = pageRow(row);
    return pageRowIndex < 0 ? nullptr : &page_->rows.origin(size_t(pageRowIndex));
}

int64_t RecordGridModel::rowNumber(int row) const {
    const int pageRowIndex = pageRow(row);
    return pageRowIndex < 0 ? 0 : page_->firstRow + pageRowIndex;
}

QString RecordGridModel::headingText(int column) const {
    switch (columnKind(column)) {
        case ColumnKind::Value: return page_ ? QString::fromStdString(page_->columns[size_t(column)].name) : QString();
        case ColumnKind::State: return QString::fromLatin1(kRecordStateHeading);
        case ColumnKind::Origin: return QStringLiteral("Page:Slot");
    }
    return QString();
}

QString RecordGridModel::fullText(int row, int column) const {
    const RowOrigin* origin = originAt(row);
    if (!origin) return QString();
    switch (columnKind(column)) {
        case ColumnKind::State: return QString::fromLatin1(rowStateName(origin->state).data());
        case ColumnKind::Origin:
            // Without a state column the origin names a state other than live.
            if (!page_->withRecordState && origin->state != RowState::Live)
                return originText(*origin) + QStringLiteral(" (") +
                       QString::fromLatin1(rowStateName(origin->state).data()) + QLatin1Char(')');
            return originText(*origin);
        case ColumnKind::Value: break;
    }
    const Value* value = valueAt(index(row, column));
    return value ? textOf(*value) : QString();
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    const RowOrigin* origin = originAt(index.row());
    if (!origin || index.column() >= columnCount()) return {};
    const ColumnKind kind = columnKind(index.column());
    if (role == Qt::BackgroundRole) {
        const QColor tint = stateTint(origin->state);
        return tint.isValid() ? QVariant(QBrush(tint)) : QVariant();
    }
    if (kind != ColumnKind::Value) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return fullText(index.row(), index.column());
        return {};
    }
    const Value* value = valueAt(index);
    if (!value) return {};
    switch (role) {
        case Qt::DisplayRole: return cellText(*value);
        case Qt::ToolTipRole: {
            if (value->kind == ValueKind::LargeValueReference)
                return QStringLiteral("A large value not read in this listing: the value viewer reads it.");
            QString text = textOf(*value);
            if (text.size() <= 40 && !text.contains(QLatin1Char('\n'))) return {};  // the cell shows it all
            if (text.size() > kToolTipTextLength) {
                text.truncate(kToolTipTextLength);
                text += kEllipsis;
            }
            return text;
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(
                (page_->columns[size_t(index.column())].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        case Qt::ForegroundRole:
            if (value->isNull() || isPlaceholder(*value)) return QBrush(QColor(128, 128, 128));
            return {};
        case Qt::FontRole:
            if (value->isNull()) {
                QFont font;
                font.setItalic(true);
                return font;
            }
            return {};
        default: return {};
    }
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!page_) return {};
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) return QString::number(rowNumber(section));
        return {};
    }
    if (section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return headingText(section);
    if (role == Qt::ToolTipRole && columnKind(section) == ColumnKind::Value)
        return headingText(section) + QStringLiteral("  ") +
               QString::fromStdString(page_->columns[size_t(section)].declaredType);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

bool RecordGridModel::setFilter(int column, const QString& text) {
    if (column < 0 || column >= columnCount()) return false;
    ColumnFilter filter = ColumnFilter::parse(text.toStdString());
    const bool valid = filter.valid();
    if (filterTexts_[size_t(column)] == text) return valid;
    beginResetModel();
    filters_[size_t(column)] = std::move(filter);
    filterTexts_[size_t(column)] = text;
    rebuildRows();
    endResetModel();
    return valid;
}

QString RecordGridModel::filterText(int column) const {
    return column >= 0 && size_t(column) < filterTexts_.size() ? filterTexts_[size_t(column)] : QString();
}

QString RecordGridModel::filterProblem(int column) const {
    return column >= 0 && size_t(column) < filters_.size() ? QString::fromStdString(filters_[size_t(column)].problem())
                                                           : QString();
}

void RecordGridModel::clearFilters() {
    beginResetModel();
    for (ColumnFilter& filter : filters_) filter = ColumnFilter();
    for (QString& text : filterTexts_) text.clear();
    rebuildRows();
    endResetModel();
}

void RecordGridModel::rebuildRows() {
    rows_.clear();
    if (!page_) return;
    const int columns = columnCount();
    rows_.reserve(page_->rows.size());
    for (size_t r = 0; r < page_->rows.size(); ++r) {
        const RowView row = page_->rows.row(r);
        bool passes = true;
        for (int c = 0; c < columns && passes; ++c) {
            const ColumnFilter& filter = filters_[size_t(c)];
            if (filter.passesAll()) continue;
            switch (columnKind(c)) {
                case ColumnKind::Value: {
                    const size_t at = page_->columns[size_t(c)].valueIndex;
                    passes = at < row.size() && filter.matches(row[at]);
                    break;
                }
                case ColumnKind::State: {
                    const std::string state(rowStateName(row.origin().state));
                    passes = filter.matches(Value::makeText(state));
                    break;
                }
                case ColumnKind::Origin: {
                    const std::string text = originText(row.origin()).toStdString();
                    passes = filter.matches(Value::makeText(text));
                    break;
                }
            }
        }
        if (passes) rows_.push_back(uint32_t(r));
    }
    applySort();
}

void RecordGridModel::applySort() {
    if (!page_ || sortColumn_ < 0 || sortColumn_ >= columnCount()) return;
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    const RowBatch& rows = page_->rows;
    switch (columnKind(sortColumn_)) {
        case ColumnKind::Value:
            sortIndices(rows, rows_, page_->columns[size_t(sortColumn_)].valueIndex, descending);
            break;
        case ColumnKind::State:
        case ColumnKind::Origin:
            std::stable_sort(rows_.begin(), rows_.end(), [&](uint32_t a, uint32_t b) {
                const RowOrigin& x = rows.origin(a);
                const RowOrigin& y = rows.origin(b);
                auto key = [&](const RowOrigin& o) {
                    return sortColumn_ == int(page_->columns.size()) && page_->withRecordState
                               ? std::tuple(int(o.state), int(o.page.fileNumber), o.page.pageNumber, int(o.offset))
                               : std::tuple(int(o.page.fileNumber), o.page.pageNumber, int(o.offset), 0);
                };
                return descending ? key(y) < key(x) : key(x) < key(y);
            });
            break;
    }
}

void RecordGridModel::sort(int column, Qt::SortOrder order) {
    if (!page_) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current cell stay on their rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> pageRows;
    pageRows.reserve(size_t(before.size()));
    for (const QModelIndex& index : before) pageRows.push_back(pageRow(index.row()));
    sortColumn_ = column;
    sortOrder_ = order;
    if (column < 0) {
        std::sort(rows_.begin(), rows_.end());  // the page's own order
    } else {
        applySort();
    }
    std::vector<int> viewRowOf(page_->rows.size(), -1);
    for (size_t r = 0; r < rows_.size(); ++r) viewRowOf[rows_[r]] = int(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int pageRowIndex = pageRows[size_t(i)];
        after << (pageRowIndex < 0 ? QModelIndex() : index(viewRowOf[size_t(pageRowIndex)], before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> RecordGridModel::contentWidths(int maximumCharacters) const {
    const int columns = columnCount();
    std::vector<int> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) widths[size_t(c)] = int(headingText(c).size());
    if (!page_) return widths;
    std::string text;
    for (size_t r = 0; r < page_->rows.size(); ++r) {
        const RowView row = page_->rows.row(r);
        for (int c = 0; c < int(page_->columns.size()); ++c) {
            if (widths[size_t(c)] >= maximumCharacters) continue;
            const size_t at = page_->columns[size_t(c)].valueIndex;
            if (at >= row.size()) continue;
            const Value& value = row[at];
            int length = 4;  // NULL
            if (!value.isNull()) {
                text.clear();
                appendValueText(text, value);
                while (!text.empty() && text.back() == ' ') text.pop_back();
                const size_t lineEnd = text.find_first_of("\r\n");
                if (lineEnd != std::string::npos) text.resize(lineEnd + 2);
                // Characters, not bytes: UTF-8 continuation bytes do not count.
                length = int(std::count_if(text.begin(), text.end(),
                                           [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
            }
            widths[size_t(c)] = std::max(widths[size_t(c)], length);
        }
    }
    if (page_->withRecordState) widths[page_->columns.size()] = std::max(widths[page_->columns.size()], 9);
    if (originShown_) widths.back() = std::max(widths.back(), 16);
    for (int& width : widths) width = std::min(width, maximumCharacters);
    return widths;
}

}  // namespace pw::ui
