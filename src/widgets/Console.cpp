/*
 * Builds the console window and lists its records. The constructor makes the body, either a
 * ReportList or a RecordGrid, and adds it as the layout's stretching part. The add… methods then
 * insert parts above the rows at a moving index, or append them below. listar() runs the rows call
 * inside a DbScope, fills the body row by row and then makes a row current again. Most other
 * methods branch on whether lvData or vsData exists, since only one of the two is ever made.
 */
#include "widgets/Console.h"

#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "widgets/CentreBox.h"
#include "widgets/ControlNames.h"
#include "widgets/DropDown.h"
#include "widgets/KeptSelection.h"
#include "widgets/KeyFilters.h"
#include "widgets/RecordGrid.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"
#include "widgets/WindowParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace despachos {

using namespace Qt::StringLiterals;

namespace {

// A button is enabled exactly when it has an action. The console is the connection's context, so
// the action stops firing once the console is destroyed.
QList<QWidget*> buttonsOf(QWidget* console, const QList<ConsoleButton>& buttons) {
    QList<QWidget*> made;
    for (const ConsoleButton& button : buttons) {
        QPushButton* pushButton = CommandButton(console, button.name, button.caption);
        pushButton->setToolTip(button.tip);
        pushButton->setEnabled(bool(button.action));
        if (button.action)
            QObject::connect(pushButton, &QPushButton::clicked, console, button.action);
        made.append(pushButton);
    }
    return made;
}

// A column's `value` function wins over its field. A format passes the raw value through Format;
// without one, the result's own text is shown.
QString cellText(const RowSet& rows, const ConsoleColumn& column) {
    if (column.value)
        return column.value(rows);
    if (column.field.isEmpty())
        return {};
    return column.format.isEmpty() ? rows.text(column.field)
                                   : Format(rows.value(column.field), column.format);
}

} // namespace

Console::Console(const QString& name, const QString& title, Body body, Listing listing,
                 QList<ConsoleColumn> columns, std::function<QString()> rowsCall)
    : m_columns(std::move(columns)), m_listing(listing), m_rowsCall(std::move(rowsCall)) {
    setObjectName(name);
    setWindowTitle(title);
    // Headings follow m_columns in order, so column `at` in the view is m_columns[at]; the width
    // and hidden loops below rely on this.
    QStringList headings;
    for (const ConsoleColumn& column : std::as_const(m_columns))
        headings.append(column.heading);

    m_layout = new QVBoxLayout(this);
    if (body == Body::List) {
        lvData = new ReportList(this);
        lvData->setObjectName(u"lvData"_s);
        lvData->setColumns(headings);
        for (int at = 0; at < m_columns.size(); ++at) {
            if (m_columns[at].width > 0)
                lvData->header()->resizeSection(at, m_columns[at].width);
            lvData->setColumnHidden(at, m_columns[at].hidden);
        }
        m_rows = lvData;
        m_layout->setContentsMargins(12, 12, 12, 12);
        m_layout->setSpacing(10);
    } else {
        // No widths are applied to the grid; listar() fits its columns to their contents after
        // every listing.
        vsData = RecordGrid(this, headings);
        for (int at = 0; at < m_columns.size(); ++at)
            vsData->setColumnHidden(at, m_columns[at].hidden);
        m_rows = vsData;
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }
    // The stretch of 1 gives the rows all spare height. Parts added later above them go in at
    // m_above, before this widget.
    m_layout->addWidget(m_rows, 1);
}

QToolBar* Console::addToolbar(const QString& name, const QList<ToolbarTool>& tools, ToolbarLook look) {
    QToolBar* toolbar = WindowToolbar(this, name, tools, look);
    addAbove(toolbar);
    return toolbar;
}

void Console::addBanner(const QString& text) {
    addAbove(Banner(this, text));
}

void Console::addCentreSelector() {
    idCD = new CentreBox(this);
    idCD->setMinimumWidth(260);
    auto* row = new QHBoxLayout;
    row->addWidget(Caption(this, u" CD:"_s, idCD));
    row->addWidget(idCD);
    row->addStretch();
    // The selector's row takes the next place above the rows and joins the focus order there.
    m_layout->insertLayout(m_above++, row);
    m_focusAbove.append(idCD);
    // activated is emitted only when the user chooses an entry, not on programmatic changes.
    connect(idCD, &QComboBox::activated, this, [this] { listar(); });
}

void Console::addSearchBox(QWidget* box) {
    // The search box has no caption.
    if (box->accessibleName().isEmpty())
        box->setAccessibleName(u"Buscar"_s);
    addAbove(box);
    m_focusAbove.append(box);
}

void Console::addButtons(const QList<ConsoleButton>& leading, const QList<ConsoleButton>& trailing) {
    const QList<QWidget*> left = buttonsOf(this, leading);
    const QList<QWidget*> right = buttonsOf(this, trailing);
    m_layout->addLayout(ButtonRow(left, right));
    // The order is captured now, so parts above must be added before addButtons. Example: a
    // selector, a search box, two leading buttons and one trailing one give idCD, box, rows, b1,
    // b2, b3, chained pair by pair.
    const QList<QWidget*> order = m_focusAbove + QList<QWidget*>{m_rows} + left + right;
    for (qsizetype at = 1; at < order.size(); ++at)
        setTabOrder(order[at - 1], order[at]);
}

void Console::addFooter(QWidget* widget) {
    m_layout->addWidget(widget);
}

ConsoleButton Console::exitButton() {
    return {.caption = u"Salida"_s, .name = u"cSalida"_s, .action = [this] { close(); }};
}

void Console::addAbove(QWidget* part) {
    // Each part goes in at m_above, and then m_above moves past it, so parts stack top to bottom
    // in call order.
    m_layout->insertWidget(m_above++, part);
}

void Console::openRowsWith(const std::function<void()>& open) {
    // A list opens through its rowActivated signal; a grid opens on a double click and on Return.
    if (lvData) {
        connect(lvData, &ReportList::rowActivated, this, open);
    } else {
        connect(vsData, &QTableWidget::cellDoubleClicked, this, open);
        onKey(vsData, Qt::Key_Return, open);
    }
}

void Console::onOpening() {
    // Each opening starts on centre 0: nothing chosen in the selector.
    if (idCD)
        idCD->fill(ListFill::Blank::ZeroId);
    if (m_listing == Listing::OnOpening)
        listar();
}

void Console::onActivated() {
    // Only the two take-over listings react here; the others list on opening or on request.
    if (m_listing != Listing::OnTakeOver && m_listing != Listing::OnTakeOverFocused)
        return;
    listar();
    if (m_listing == Listing::OnTakeOverFocused)
        m_rows->setFocus(Qt::OtherFocusReason);
}

qint64 Console::chosenCentre() const {
    return idCD ? idCD->centre() : 0;
}

void Console::listar() {
    // A key asked for with selectOnNextListing is used once, because std::exchange empties it.
    // Otherwise the current row's key is read now, before the clearing below leaves no row
    // current.
    const QString kept = m_keyToSelect.isEmpty() ? selectedKey() : std::exchange(m_keyToSelect, {});
    const QString call = m_rowsCall ? m_rowsCall() : QString();
    if (lvData)
        lvData->clearRows();
    else
        vsData->setRowCount(0);
    // An empty call, or a failed DbScope, leaves the view empty.
    if (call.isEmpty())
        return;
    {
        DbScope scope;
        if (!scope)
            return;
        RowSet rows = scope.query(call);
        // Each row's key comes from the first column's field; a value that is no whole number
        // gives the row no key.
        const QString keyField = m_columns.isEmpty() ? QString() : m_columns.first().field;
        // Reading stops at the end or at the first failure, and the rows read so far stay listed.
        for (; rows.ok() && !rows.eof(); rows.moveNext()) {
            QStringList texts;
            for (const ConsoleColumn& column : std::as_const(m_columns))
                texts.append(cellText(rows, column));
            const std::optional<qint64> key =
                keyField.isEmpty() ? std::nullopt : IntegerValue(rows.value(keyField));
            if (lvData)
                lvData->addRow(texts, key);
            else
                AppendGridRow(vsData, texts, key);
        }
    }
    const auto keyOf = [this](int row) {
        // The key compared with `kept` is the first column's text, the same text selectedKey()
        // reads.
        return lvData ? lvData->rowText(row) : vsData->item(row, 0)->text();
    };
    // When the kept key is no longer listed, the first row becomes current; an empty result
    // selects nothing.
    if (!SelectKeptRow(rowCount(), kept, keyOf, [this](int row) { selectRow(row); }) && rowCount() > 0)
        selectRow(0);
    if (vsData)
        vsData->resizeColumnsToContents();
}

int Console::rowCount() const {
    return lvData ? lvData->rowCount() : vsData->rowCount();
}

void Console::selectRow(int row) {
    if (lvData) {
        lvData->selectRow(row);
        return;
    }
    int column = 0;
    // The current cell goes to the first shown column but never past the last one. With columns 0
    // and 1 of three hidden it lands on 2; if all three are hidden it lands on the last.
    while (column < vsData->columnCount() - 1 && vsData->isColumnHidden(column))
        ++column;
    vsData->setCurrentCell(row, column);
}

QString Console::selectedKey() const {
    return selectedText(0);
}

std::optional<qint64> Console::selectedId() const {
    if (vsData)
        return CurrentRowKey(vsData);
    const int row = lvData->currentRow();
    // In a list, a missing current row, or an empty list, gives no id.
    return lvData->rowCount() == 0 || row < 0 ? std::nullopt : lvData->rowKey(row);
}

QString Console::selectedText(int column) const {
    if (vsData)
        return CurrentCellText(vsData, column);
    const int row = lvData->currentRow();
    return lvData->rowCount() == 0 || row < 0 ? QString() : lvData->text(row, column);
}

// Only Fecha has a format, and Descripcion has width 0, so a list shows it as it comes. Without
// routeWidth there are five columns; with it there are six, with Ruta before Descripcion.
QList<ConsoleColumn> TripColumns(int pilotWidth, int vehicleWidth, std::optional<int> routeWidth) {
    QList<ConsoleColumn> columns{{u"Numero"_s, u"NUMERO"_s, 70},
                                 {u"Fecha"_s, u"FECHA"_s, 95, u"dd-MMM-yyyy"_s},
                                 {u"Piloto"_s, u"PILOTO"_s, pilotWidth},
                                 {u"Vehiculo"_s, u"VEHICULO"_s, vehicleWidth}};
    if (routeWidth)
        columns.append({u"Ruta"_s, u"RUTA"_s, *routeWidth});
    columns.append({u"Descripcion"_s, u"DESCRIPCION"_s});
    return columns;
}

} // namespace despachos
