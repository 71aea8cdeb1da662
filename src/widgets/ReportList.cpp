/*
 * Shows rows as the top-level items of a flat, single-selection tree widget, and addresses every
 * row by its top-level index. A row can also keep a qint64 stored in column 0 under Qt::UserRole.
 * Column alignments are remembered so that rows added later take them. The mouse handlers record
 * the row, button and point of each press, so that a release on the same row with the same button
 * emits rowClicked; Enter and double clicks emit rowActivated.
 */
#include "widgets/ReportList.h"

#include "widgets/ListExport.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>

namespace despachos {

namespace {
// Only column 0 carries the key, and rowKey reads the same role back, so an item added without one
// gives an invalid QVariant and thus nullopt.
constexpr int RowKeyRole = Qt::UserRole;
}

// With sorting off, the index that addRow returns stays the row's position until a removal shifts
// the rows after it.
ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setStretchLastSection(true);
}

void ReportList::setColumns(const QStringList& headers) {
    setColumnCount(int(headers.size()));
    setHeaderLabels(headers);
}

void ReportList::setColumnAlignment(int column, Qt::Alignment alignment) {
    // Kept so that addRow applies it to later rows; rows already in the list keep their alignment.
    m_alignments.insert(column, alignment);
    headerItem()->setTextAlignment(column, alignment);
}

int ReportList::addRow(const QStringList& texts, std::optional<qint64> key) {
    auto* item = new QTreeWidgetItem(texts);
    if (key)
        item->setData(0, RowKeyRole, *key);
    // Example: after setColumnAlignment(2, Qt::AlignRight), column 2 of this new row is
    // right-aligned.
    for (auto aligned = m_alignments.cbegin(); aligned != m_alignments.cend(); ++aligned)
        item->setTextAlignment(aligned.key(), aligned.value());
    addTopLevelItem(item);
    // Only a row added while nothing is current becomes current, so later additions leave the
    // cursor where it is.
    if (!currentItem())
        setCurrentItem(item, firstShownColumn());
    return indexOfTopLevelItem(item);
}

int ReportList::firstShownColumn() const {
    // The cursor sits on a shown cell: on a hidden one (a key column) the arrow keys find no cell
    // to move to.
    for (int visual = 0; visual < header()->count(); ++visual) {
        // Walks the columns in visual order and returns a logical index, so moved columns still
        // give the first shown one on screen.
        const int column = header()->logicalIndex(visual);
        if (!isColumnHidden(column))
            return column;
    }
    // Falls back to 0 when every column is hidden.
    return 0;
}

void ReportList::removeRow(int row) {
    // Rows after the removed one shift up by one index.
    delete takeTopLevelItem(row);
}

void ReportList::clearRows() {
    clear();
}

std::optional<qint64> ReportList::rowKey(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // A row outside the list gives no item and an invalid QVariant, hence nullopt.
    const QVariant key = item ? item->data(0, RowKeyRole) : QVariant();
    return key.isValid() ? std::optional<qint64>(key.toLongLong()) : std::nullopt;
}

QString ReportList::text(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

int ReportList::currentRow() const {
    QTreeWidgetItem* item = currentItem();
    // A current item that is not selected, as after clearSelection, counts as no selection and
    // gives -1.
    return item && item->isSelected() ? indexOfTopLevelItem(item) : -1;
}

void ReportList::selectRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) {
        // Any row outside the list, -1 included, clears both the cursor and the selection.
        setCurrentItem(nullptr);
        clearSelection();
        return;
    }
    setCurrentItem(item, firstShownColumn());
    scrollToItem(item);
}

int ReportList::rowAt(const QPoint& viewportPosition) const {
    QTreeWidgetItem* item = itemAt(viewportPosition);
    return item ? indexOfTopLevelItem(item) : -1;
}

void ReportList::connectNotify(const QMetaMethod& signal) {
    // Only these two signals call LeaveRightButton; every connection still reaches the base class.
    if (signal == QMetaMethod::fromSignal(&ReportList::rightButtonPressed) ||
        signal == QMetaMethod::fromSignal(&ReportList::rowClicked))
        LeaveRightButton(this);
    QTreeWidget::connectNotify(signal);
}

void ReportList::keyPressEvent(QKeyEvent* event) {
    // Handled here rather than through activated(): on desktops set to open items with a single
    // click that signal also fires on a click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        if (currentRow() >= 0)
            emit rowActivated(currentRow());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    // -1 for a press on empty space, which can never end in rowClicked.
    m_pressedRow = rowAt(position);
    m_pressedButton = event->button();
    // Kept in the widget's coordinates, header included, rather than the viewport's.
    m_pressPosition = viewport()->mapTo(this, position);
    QTreeWidget::mousePressEvent(event);
    // Emitted after the base handler, so the press has already moved the selection.
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed(m_pressPosition);
}

void ReportList::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    // Example: a press and release both on row 3 with the left button is a click; a release on row
    // 4 or on blank space is not.
    const bool click = row >= 0 && row == m_pressedRow && event->button() == m_pressedButton;
    const QPoint pressPosition = m_pressPosition;
    // Reset so that a later release without its own press never matches a stale row.
    m_pressedRow = -1;
    QTreeWidget::mouseReleaseEvent(event);
    if (click)
        emit rowClicked(row, event->button(), pressPosition);
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    const int row = rowAt(event->position().toPoint());
    // The base handler runs first; double clicks off a row or with another button emit nothing.
    if (row >= 0 && event->button() == Qt::LeftButton)
        emit rowActivated(row);
}

} // namespace despachos
