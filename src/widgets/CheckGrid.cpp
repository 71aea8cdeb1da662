#include "widgets/CheckGrid.h"

#include "widgets/CheckGridModel.h"
#include "widgets/CheckMarks.h"
#include "widgets/ListExport.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <array>
#include <cmath>
#include <vector>

namespace despachos {

namespace {

// Rows beyond this are not measured one by one: the first ones, the last ones and an even spread
// between them show the widths well enough, and sizing stays quick for any number of rows.
constexpr int SampleHeadRows = 100;
constexpr int SampleTailRows = 20;
constexpr int SampleSpreadRows = 200;
// A column sized to its contents never grows wider than this; the user can still widen it.
constexpr int MaxAutoWidth = 480;

// Leaves out the rows the model hides. Hiding the view's rows one by one instead would cost a
// header recalculation per row, which is what makes hiding thousands of rows slow. A change of
// hidden rows is told as one change of layout: told as removed rows it would come as one removal
// per run of hidden rows, each costing the views a pass over all their rows.
class VisibleRowsProxy : public QSortFilterProxyModel {
public:
    VisibleRowsProxy(CheckGridModel* model, QObject* parent) : QSortFilterProxyModel(parent), m_model(model) {
        setDynamicSortFilter(false);
        setSourceModel(model);
        connect(model, &CheckGridModel::hiddenRowsChanged, this, &QSortFilterProxyModel::invalidate);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        return !m_model->isRowHidden(sourceRow);
    }

private:
    CheckGridModel* m_model;
};

std::vector<int> sampleRows(int rows) {
    std::vector<int> sample;
    const int head = qMin(rows, SampleHeadRows);
    for (int row = 0; row < head; ++row)
        sample.push_back(row);
    const int tail = qMax(head, rows - SampleTailRows);
    const int between = tail - head;
    const int spread = qMin(between, SampleSpreadRows);
    for (int step = 0; step < spread; ++step)
        sample.push_back(head + int(qint64(step) * between / spread));
    for (int row = tail; row < rows; ++row)
        sample.push_back(row);
    return sample;
}

// Widths of texts as the sums of their characters' advances, each measured once: sizing a
// column needs no shaping of every sampled text, and kerning only brings letters closer.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : m_metrics(font) { m_latin.fill(-1); }

    int of(const QString& text) {
        qreal width = 0;
        for (const QChar ch : text) {
            if (ch.unicode() >= m_latin.size())
                return int(std::ceil(m_metrics.horizontalAdvance(text)));
            qreal& advance = m_latin[ch.unicode()];
            if (advance < 0)
                advance = m_metrics.horizontalAdvance(ch);
            width += advance;
        }
        return int(std::ceil(width));
    }

private:
    QFontMetricsF m_metrics;
    std::array<qreal, 256> m_latin;
};

} // namespace

CheckGrid::CheckGrid(QWidget* parent) : QTableView(parent) {
    m_model = new CheckGridModel(this);
    m_visible = new VisibleRowsProxy(m_model, this);
    setModel(m_visible);
    setItemDelegate(new CheckMarkDelegate(this));

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);

    // Fixed row heights let the view place any row without measuring the ones above it.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setHighlightSections(false);
    rows->setFixedWidth(14);

    columns->viewport()->installEventFilter(this);
    rows->viewport()->installEventFilter(this);
    connect(m_visible, &QAbstractItemModel::modelReset, this, &CheckGrid::applyColumnLayout);
}

void CheckGrid::applyColumnLayout() {
    for (int column = 0; column < m_model->columnCount(); ++column)
        setColumnHidden(column, m_model->column(column).hidden);
}

void CheckGrid::autoSizeColumns(int firstColumn, int lastColumn) {
    const int columns = m_model->columnCount();
    firstColumn = qMax(firstColumn, 0);
    lastColumn = lastColumn < 0 ? columns - 1 : qMin(lastColumn, columns - 1);
    const std::vector<int> sample = sampleRows(m_model->rowCount());
    TextWidths widths(font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
    const int checkWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + margin + 4;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        if (isColumnHidden(column))
            continue;
        int width = horizontalHeader()->sectionSizeHint(column);
        if (m_model->columnKind(column) == CheckGridModel::ColumnKind::Check) {
            width = qMax(width, checkWidth);
        } else {
            for (int row : sample)
                width = qMax(width, widths.of(m_model->text(row, column)) + margin);
        }
        setColumnWidth(column, qMin(width, MaxAutoWidth));
    }
}

int CheckGrid::currentRow() const {
    const QModelIndex current = m_visible->mapToSource(currentIndex());
    return current.isValid() ? current.row() : -1;
}

int CheckGrid::currentColumn() const {
    const QModelIndex current = m_visible->mapToSource(currentIndex());
    return current.isValid() ? current.column() : -1;
}

bool CheckGrid::setCurrentCell(int row, int column) {
    const QModelIndex target = m_visible->mapFromSource(m_model->index(row, column));
    if (!target.isValid())
        return false;
    setCurrentIndex(target);
    scrollTo(target);
    return true;
}

QModelIndex CheckGrid::modelIndexAt(const QPoint& viewportPoint) const {
    return m_visible->mapToSource(indexAt(viewportPoint));
}

int CheckGrid::modelRowAt(const QPoint& viewportPoint) const {
    const int viewRow = rowAt(viewportPoint.y());
    if (viewRow < 0)
        return -1;
    const QModelIndex source = m_visible->mapToSource(m_visible->index(viewRow, 0));
    return source.isValid() ? source.row() : -1;
}

int CheckGrid::modelColumnAt(const QPoint& viewportPoint) const {
    return columnAt(viewportPoint.x());
}

QRect CheckGrid::cellRect(int row, int column) const {
    const QModelIndex target = m_visible->mapFromSource(m_model->index(row, column));
    return target.isValid() ? visualRect(target) : QRect();
}

void CheckGrid::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&CheckGrid::rightButtonReleased))
        LeaveRightButton(this);
    QTableView::connectNotify(signal);
}

void CheckGrid::contextMenuEvent(QContextMenuEvent* event) {
    // A press of the right button has its own signal, on its release.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    emit rightButtonReleased(currentRow(), currentColumn(), event->globalPos());
    event->accept();
}

void CheckGrid::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        // As the platform's own context menu key: the window's menu when it has one (see
        // contextMenuEvent), else the grid's context menu.
        const QRect cell = cellRect(currentRow(), currentColumn());
        const QPoint corner = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, corner, viewport()->mapToGlobal(corner),
                               modifiers);
        QCoreApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier)) {
        const int row = currentRow();
        const int column = currentColumn();
        if (row >= 0 && m_model->columnKind(column) == CheckGridModel::ColumnKind::Check) {
            m_model->toggleChecked(row, column);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void CheckGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex pressed =
        event->button() == Qt::LeftButton ? modelIndexAt(event->position().toPoint()) : QModelIndex();
    m_pressedRow = pressed.isValid() ? pressed.row() : -1;
    m_pressedColumn = pressed.isValid() ? pressed.column() : -1;
    QTableView::mousePressEvent(event);
}

void CheckGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a click of its own: a mark toggles twice.
    mousePressEvent(event);
}

void CheckGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        emit rightButtonReleased(modelRowAt(point), modelColumnAt(point), event->globalPosition().toPoint());
        return;
    }
    const int pressedRow = m_pressedRow;
    const int pressedColumn = m_pressedColumn;
    m_pressedRow = -1;
    m_pressedColumn = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex released = modelIndexAt(point);
    if (!released.isValid() || released.row() != pressedRow || released.column() != pressedColumn)
        return;
    if (m_model->columnKind(pressedColumn) == CheckGridModel::ColumnKind::Check)
        m_model->toggleChecked(pressedRow, pressedColumn);
    emit cellClicked(pressedRow, pressedColumn);
}

bool CheckGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        if (mouse->button() == Qt::RightButton && watched == horizontalHeader()->viewport()) {
            emit rightButtonReleased(-1, horizontalHeader()->logicalIndexAt(point),
                                     mouse->globalPosition().toPoint());
        } else if (mouse->button() == Qt::RightButton && watched == verticalHeader()->viewport()) {
            const int viewRow = verticalHeader()->logicalIndexAt(point);
            const QModelIndex source =
                viewRow < 0 ? QModelIndex() : m_visible->mapToSource(m_visible->index(viewRow, 0));
            emit rightButtonReleased(source.isValid() ? source.row() : -1, -1,
                                     mouse->globalPosition().toPoint());
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace despachos
