/*
 * Holds the check-box grid's cells in one flat row-major vector of row count times column count;
 * each cell has a value, its shown text, a stored colour and a flag for a value still to be read.
 * loadRows maps each grid column to a result column and sizes the cells. It reads only the row
 * colours up front and keeps the result set in a shared Source, so cell() reads and formats a
 * value only the first time a view asks for its text or raw value. setColumns, clearRows and
 * beginLoad each drop that Source and reset the model. Between beginLoad and endLoad no per-cell
 * or per-row signals go out; the closing reset refreshes the views at once. Hidden rows are only
 * flagged and counted here, and hiddenRowsChanged tells the grid's proxy to filter again.
 */
#include "widgets/CheckGridModel.h"

#include "core/DbGateway.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "widgets/DbColor.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <limits>

namespace despachos {

namespace {

// An invalid colour is kept as 0, and an alpha of 0 is what cellColor and data read as no colour;
// a fully transparent colour reads the same way.
QRgb storedColor(const QColor& color) {
    return color.isValid() ? color.rgba() : 0;
}

// The shown text of a value. Dates repeat down a column, so each distinct date is formatted
// once; for other values the last one is remembered, a repeat costing a comparison.
class ColumnFormatter {
public:
    explicit ColumnFormatter(QString pattern) : m_pattern(std::move(pattern)) {
        // A pattern that shows the same text for any time of a day ("dd-MMM-yyyy") formats
        // each day once, whatever times the values carry.
        const QDate day(2001, 2, 3);
        // The day and the three times are probes: if midnight, an afternoon moment and the day's
        // last millisecond give one text, the pattern shows no time of day.
        const QString first = Format(QVariant(QDateTime(day, QTime(0, 0))), m_pattern);
        m_daysOnly = !m_pattern.isEmpty() &&
                     first == Format(QVariant(QDateTime(day, QTime(13, 47, 59, 123))), m_pattern) &&
                     first == Format(QVariant(QDateTime(day, QTime(23, 59, 59, 999))), m_pattern);
    }

    QString text(const QVariant& value) {
        if (value.isNull())
            return QString();
        if (m_pattern.isEmpty())
            return value.toString();
        switch (value.typeId()) {
        case QMetaType::QDate:
            // The key counts milliseconds from Julian day 0, so a QDate and a QDateTime at
            // midnight of the same day share one cached text.
            return dateText(value, value.toDate().toJulianDay() * MsecsPerDay);
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            const qint64 moment =
                dateTime.date().toJulianDay() * MsecsPerDay + dateTime.time().msecsSinceStartOfDay();
            return dateText(value, moment);
        }
        default:
            break;
        }
        // Values of other types are compared with the last one only, so values that alternate down
        // a column are formatted afresh each time.
        if (m_hasLast && value == m_lastValue)
            return m_lastText;
        m_lastValue = value;
        m_lastText = Format(value, m_pattern);
        m_hasLast = true;
        return m_lastText;
    }

private:
    static constexpr qint64 MsecsPerDay = 86400000;

    QString dateText(const QVariant& value, qint64 moment) {
        // With a day-only pattern the key drops the time: a value on day J at 13:47:59.123 has
        // moment J*86400000 + 49679123, less its remainder 49679123, which is midnight's key, so
        // all of J's values share the text formatted first.
        if (m_daysOnly)
            moment -= moment % MsecsPerDay;
        auto found = m_dates.constFind(moment);
        if (found == m_dates.constEnd())
            found = m_dates.insert(moment, Format(value, m_pattern));
        return found.value();
    }

    QString m_pattern;
    bool m_daysOnly = false;
    QHash<qint64, QString> m_dates;
    QVariant m_lastValue;
    QString m_lastText;
    bool m_hasLast = false;
};

} // namespace

struct CheckGridModel::Source {
    RowSet rows;
    qsizetype first = 0;      // the result row of the grid's first row
    std::vector<int> columns; // by grid column: the result column it reads, -1 for none
    // One formatter per grid column, in the same order as columns, each keeping its own cache of
    // texts.
    std::vector<ColumnFormatter> formatters;
};

CheckGridModel::CheckGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void CheckGridModel::forgetSource() {
    m_source.reset();
}

void CheckGridModel::setColumns(QList<Column> columns) {
    // The cell vector is laid out by column count, so new columns also drop every row, the source
    // and the hidden flags, all inside one model reset.
    beginResetModel();
    m_columns = std::move(columns);
    m_cells.clear();
    forgetSource();
    m_hidden.clear();
    m_rowCount = 0;
    m_hiddenCount = 0;
    endResetModel();
}

const CheckGridModel::Column& CheckGridModel::column(int column) const {
    // An out-of-range column reads as this empty Other column, so a caller needs no bounds check.
    static const Column none{.kind = ColumnKind::Other};
    return column >= 0 && column < m_columns.size() ? m_columns[column] : none;
}

void CheckGridModel::setHeaderText(int column, const QString& text) {
    // Setting the text a heading already has emits nothing.
    if (column < 0 || column >= m_columns.size() || m_columns[column].heading == text)
        return;
    m_columns[column].heading = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CheckGridModel::clearRows() {
    beginResetModel();
    m_cells.clear();
    forgetSource();
    m_hidden.clear();
    m_rowCount = 0;
    m_hiddenCount = 0;
    endResetModel();
}

// Loads from the result set's current position to its end and returns the number of rows loaded.
int CheckGridModel::loadRows(RowSet& rows, const QString& colorColumn) {
    const int columns = int(m_columns.size());
    auto source = std::make_shared<Source>();
    source->columns.assign(size_t(columns), -1);
    source->formatters.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        const Column& described = m_columns[c];
        // A Check column, or one without a field, reads nothing from the result: its mapping stays
        // -1, so its cells never wait for a value.
        if (!described.field.isEmpty() && described.kind != ColumnKind::Check)
            source->columns[size_t(c)] = rows.columnIndex(described.field);
        source->formatters.emplace_back(described.format);
    }
    const int colorIndex = colorColumn.isEmpty() ? -1 : rows.columnIndex(colorColumn);

    // Counting reads a server-side cursor to its end; a failure there is shown and the rows read
    // until then stay.
    const qsizetype first = rows.position();
    // A position past the row count gives 0 rows, not a negative size.
    const qsizetype count =
        std::clamp<qsizetype>(rows.rowCount() - first, 0, std::numeric_limits<int>::max() / 2);
    // beginLoad clears the old cells and drops the old source first, so the cells resized next
    // start out empty.
    beginLoad(int(count));
    m_cells.resize(size_t(count) * size_t(columns));
    m_hidden.assign(size_t(count), false);
    m_rowCount = int(count);
    for (int row = 0; row < m_rowCount; ++row) {
        for (int c = 0; c < columns; ++c)
            slot(row, c).pending = source->columns[size_t(c)] >= 0;
        if (colorIndex >= 0) {
            const QVariant color = rows.valueAt(first + row, colorIndex);
            // A row without a colour keeps the usual background rather than turning black.
            if (!color.isNull())
                setRowColor(row, ColorFromDb(qint64(ToNumber(color))));
        }
    }
    while (!rows.eof())
        rows.moveNext();
    source->rows = rows;
    source->first = first;
    // The source is set only once the rows are sized, and cell() reads from it until the next
    // reset.
    m_source = std::move(source);
    endLoad();
    return m_rowCount;
}

// A second beginLoad during a load does nothing, so the reset opened by the first stays open until
// endLoad; the reserve only sets capacity, and rows still come from appendRow or loadRows.
void CheckGridModel::beginLoad(int expectedRows) {
    if (m_loading)
        return;
    beginResetModel();
    m_loading = true;
    m_cells.clear();
    forgetSource();
    m_hidden.clear();
    m_rowCount = 0;
    m_hiddenCount = 0;
    if (expectedRows > 0) {
        m_cells.reserve(size_t(expectedRows) * size_t(m_columns.size()));
        m_hidden.reserve(size_t(expectedRows));
    }
}

void CheckGridModel::endLoad() {
    if (!m_loading)
        return;
    m_loading = false;
    endResetModel();
}

// Returns the new row's index, which is the former row count; outside a load the row is announced
// as inserted, while inside one endLoad's reset covers it.
int CheckGridModel::appendRow() {
    const int row = m_rowCount;
    if (!m_loading)
        beginInsertRows(QModelIndex(), row, row);
    m_cells.resize(m_cells.size() + size_t(m_columns.size()));
    m_hidden.push_back(false);
    ++m_rowCount;
    if (!m_loading)
        endInsertRows();
    return row;
}

// Fills a pending cell on its first read: the value comes from result row first + row in the
// mapped column, and its text from that column's formatter. Clearing pending means each cell is
// read once; with no source left the cell just stays empty. There is no bounds check, so callers
// go through contains first.
const CheckGridModel::Cell& CheckGridModel::cell(int row, int column) const {
    Cell& target = m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
    if (target.pending) {
        target.pending = false;
        if (m_source) {
            target.value = m_source->rows.valueAt(m_source->first + row, m_source->columns[size_t(column)]);
            target.text = m_source->formatters[size_t(column)].text(target.value);
        }
    }
    return target;
}

bool CheckGridModel::contains(int row, int column) const {
    return row >= 0 && row < m_rowCount && column >= 0 && column < m_columns.size();
}

// Per-cell signals are skipped during a load; endLoad's reset refreshes the views instead.
void CheckGridModel::cellChanged(int row, int column, const QList<int>& roles) {
    if (m_loading)
        return;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, roles);
}

QVariant CheckGridModel::value(int row, int column) const {
    return contains(row, column) ? cell(row, column).value : QVariant();
}

QString CheckGridModel::text(int row, int column) const {
    return contains(row, column) ? cell(row, column).text : QString();
}

void CheckGridModel::setValue(int row, int column, const QVariant& value, const QString& text) {
    if (!contains(row, column))
        return;
    Cell& target = slot(row, column);
    // Clearing pending stops a later first read from overwriting the set value with the database
    // one.
    target.pending = false;
    target.value = value;
    // A Check column never holds a text, so its cell shows only the mark.
    target.text = m_columns[column].kind == ColumnKind::Check ? QString() : text;
    cellChanged(row, column, {Qt::DisplayRole, Qt::EditRole, RawValueRole, Qt::CheckStateRole});
}

void CheckGridModel::setText(int row, int column, const QString& text) {
    setValue(row, column, text, text);
}

bool CheckGridModel::isChecked(int row, int column) const {
    return contains(row, column) && m_columns[column].kind == ColumnKind::Check &&
           slot(row, column).value.toBool();
}

void CheckGridModel::setChecked(int row, int column, bool checked) {
    if (!contains(row, column) || m_columns[column].kind != ColumnKind::Check)
        return;
    Cell& target = slot(row, column);
    // A cell never set has an invalid value, so setting it to false still stores an explicit false
    // and emits a change.
    if (target.value.isValid() && target.value.toBool() == checked)
        return;
    target.value = checked;
    cellChanged(row, column, {Qt::CheckStateRole, RawValueRole});
}

void CheckGridModel::toggleChecked(int row, int column) {
    setChecked(row, column, !isChecked(row, column));
}

QList<int> CheckGridModel::checkedRows(int column) const {
    QList<int> checked;
    if (columnKind(column) != ColumnKind::Check)
        return checked;
    for (int row = 0; row < m_rowCount; ++row) {
        if (slot(row, column).value.toBool())
            checked.append(row);
    }
    return checked;
}

// Marks every row that is not hidden, whether or not it was already marked, and returns how many;
// a single signal then covers the whole column, hidden rows included.
int CheckGridModel::checkVisibleRows(int column) {
    if (columnKind(column) != ColumnKind::Check)
        return 0;
    int marked = 0;
    for (int row = 0; row < m_rowCount; ++row) {
        if (m_hidden[size_t(row)])
            continue;
        slot(row, column).value = true;
        ++marked;
    }
    if (!m_loading && m_rowCount > 0)
        emit dataChanged(index(0, column), index(m_rowCount - 1, column), {Qt::CheckStateRole, RawValueRole});
    return marked;
}

QColor CheckGridModel::cellColor(int row, int column) const {
    if (!contains(row, column))
        return QColor();
    const QRgb color = slot(row, column).color;
    return qAlpha(color) ? QColor::fromRgba(color) : QColor();
}

void CheckGridModel::setCellColor(int row, int column, const QColor& color) {
    if (!contains(row, column))
        return;
    slot(row, column).color = storedColor(color);
    cellChanged(row, column, {Qt::BackgroundRole, Qt::ForegroundRole});
}

// A negative firstColumn starts at 0 and lastColumn -1 runs to the last column: with 5 columns,
// setRowColor(r, c, -3, -1) colours columns 0 to 4 and sends one dataChanged for them.
void CheckGridModel::setRowColor(int row, const QColor& color, int firstColumn, int lastColumn) {
    const int columns = int(m_columns.size());
    if (row < 0 || row >= m_rowCount)
        return;
    firstColumn = qMax(firstColumn, 0);
    lastColumn = lastColumn < 0 ? columns - 1 : qMin(lastColumn, columns - 1);
    if (firstColumn > lastColumn)
        return;
    const QRgb stored = storedColor(color);
    for (int c = firstColumn; c <= lastColumn; ++c)
        slot(row, c).color = stored;
    if (!m_loading)
        emit dataChanged(index(row, firstColumn), index(row, lastColumn),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

bool CheckGridModel::isRowHidden(int row) const {
    return row >= 0 && row < m_rowCount && m_hidden[size_t(row)];
}

void CheckGridModel::setRowHidden(int row, bool hidden) {
    if (row < 0 || row >= m_rowCount || m_hidden[size_t(row)] == hidden)
        return;
    m_hidden[size_t(row)] = hidden;
    // The counter stays in step with the flags, which lets showAllRows return at once when no row
    // is hidden.
    m_hiddenCount += hidden ? 1 : -1;
    if (!m_loading)
        emit hiddenRowsChanged();
}

// The predicate is asked only about rows not yet hidden, and all the rows one call hides bring a
// single hiddenRowsChanged, so the grid's proxy filters once.
int CheckGridModel::hideRowsWhere(const std::function<bool(int row)>& hide) {
    int hidden = 0;
    for (int row = 0; row < m_rowCount; ++row) {
        if (m_hidden[size_t(row)] || !hide(row))
            continue;
        m_hidden[size_t(row)] = true;
        ++hidden;
    }
    m_hiddenCount += hidden;
    if (hidden > 0 && !m_loading)
        emit hiddenRowsChanged();
    return hidden;
}

void CheckGridModel::showAllRows() {
    if (m_hiddenCount == 0)
        return;
    std::fill(m_hidden.begin(), m_hidden.end(), false);
    m_hiddenCount = 0;
    if (!m_loading)
        emit hiddenRowsChanged();
}

int CheckGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int CheckGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CheckGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !contains(index.row(), index.column()))
        return QVariant();
    const Column& described = m_columns[index.column()];
    // Only the text and raw-value roles trigger a read from the result set; colours, marks and
    // alignment come from the slot as stored, so painting a background never reads a value.
    const bool shown = role == Qt::DisplayRole || role == Qt::EditRole || role == RawValueRole;
    const Cell& target = shown ? cell(index.row(), index.column()) : slot(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return described.kind == ColumnKind::Check ? QVariant() : QVariant(target.text);
    case RawValueRole:
        return target.value;
    case Qt::CheckStateRole:
        if (described.kind != ColumnKind::Check)
            return QVariant();
        return target.value.toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return qAlpha(target.color) ? QVariant(QColor::fromRgba(target.color)) : QVariant();
    case Qt::ForegroundRole:
        // The theme's text colour may be as light as a cell's own background.
        return qAlpha(target.color) ? QVariant(TextColorOn(QColor::fromRgba(target.color))) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(described.alignment);
    default:
        return QVariant();
    }
}

bool CheckGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !contains(index.row(), index.column()))
        return false;
    if (role == Qt::CheckStateRole && columnKind(index.column()) == ColumnKind::Check) {
        // Only Qt::Checked counts as marked; Qt::PartiallyChecked unmarks the cell.
        setChecked(index.row(), index.column(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole && columnKind(index.column()) != ColumnKind::Check) {
        // An edit sets the value and the text alike to the typed string.
        setText(index.row(), index.column(), value.toString());
        return true;
    }
    return false;
}

QVariant CheckGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    // The row headers make the narrow fixed first column: no numbers in it.
    if (orientation == Qt::Vertical)
        return QString();
    return headerText(section);
}

Qt::ItemFlags CheckGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not user-checkable on purpose: the grid view toggles a mark on a click anywhere in the
    // cell, and the item delegate would toggle it a second time on a click on the box.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace despachos
