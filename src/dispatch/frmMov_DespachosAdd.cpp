/*
 * Shows a distribution centre's invoices that wait for delivery in a check grid, and adds the
 * marked ones to a trip or to a planner load. The opener sets the mode, the target trip or load
 * and optionally the trip's load before showing the window, and onClosing clears them again. On
 * each opening abrir fills the centres, starts the gauge and loads the centre's list through
 * GetDataDes. F2 swaps in one customer's invoices, and each list read is passed to ScannerAndGauge
 * before the grid loads it. Enter hands the marks to AddInvoices, and the route window reads the
 * same marks through MarkedInvoices.
 */
#include "dispatch/frmMov_DespachosAdd.h"

#include "core/BusyCursor.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/DespachosBeeCalls.h"
#include "core/DespachosCalls.h"
#include "core/InvoiceCode.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/InvoiceAdding.h"
#include "dispatch/ScannerAndGauge.h"
#include "dispatch/frmCon_Rutas.h"
#include "dispatch/frmMov_DespachosDetalle.h"
#include "lookups/zFiltro.h"
#include "widgets/CentreBox.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/ControlNames.h"
#include "widgets/GridFilter.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

// These values index mnSubFiltros and must match the order in which buildFilterMenu appends the
// actions.
enum FilterEntry { AplicarFiltro = 0, LimpiarFiltros = 1 };

// The fill has to be switched on, or the palette's Window colour would not be painted behind the
// text. The text is forced to black so it stays readable on each light colour.
QLabel* legendEntry(QWidget* parent, const QString& name, const QString& text, const QColor& color) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(3);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

void setBold(QLabel* label, bool bold) {
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

// The entries must stay in the order of the Column enum, because code reads cells by those values.
// For example, ColPeso is 13 and "Peso" is the fourteenth entry. The "Selecionar" mark column has
// no result field.
QList<CheckGridModel::Column> frmMov_DespachosAdd::InvoiceColumns() {
    using Kind = CheckGridModel::ColumnKind;
    const Qt::Alignment centred = Qt::AlignCenter;
    const QString date = QStringLiteral("dd-MMM-yyyy");
    return {
        {.heading = QStringLiteral("IdCliente"), .field = QStringLiteral("IdCliente"), .hidden = true},
        {.heading = QStringLiteral("Selecionar"), .kind = Kind::Check},
        {.heading = QStringLiteral("Serie"), .field = QStringLiteral("Serie")},
        {.heading = QStringLiteral("Numero"), .field = QStringLiteral("Numero")},
        {.heading = QStringLiteral("Fecha Emision"),
         .kind = Kind::Date,
         .field = QStringLiteral("Fecha"),
         .format = date,
         .alignment = centred},
        {.heading = QStringLiteral("Fecha Entrega"),
         .kind = Kind::Date,
         .field = QStringLiteral("Fecha_Entrega"),
         .format = date,
         .alignment = centred},
        {.heading = QStringLiteral("Cliente"), .field = QStringLiteral("TNombre")},
        {.heading = QStringLiteral("Emitida en:"), .field = QStringLiteral("Emitida")},
        {.heading = QStringLiteral("Direccion de Entrega"), .field = QStringLiteral("Entrega")},
        {.heading = QStringLiteral("Estado"), .field = QStringLiteral("Estado")},
        {.heading = QStringLiteral("Ciudad"), .field = QStringLiteral("Ciudad")},
        {.heading = QStringLiteral("Ruta"), .field = QStringLiteral("Ruta")},
        {.heading = QStringLiteral("Forma de Pago"), .field = QStringLiteral("TipoPago")},
        {.heading = u"Peso"_s, .kind = Kind::Other, .field = u"Peso"_s, .hidden = true},
    };
}

frmMov_DespachosAdd::frmMov_DespachosAdd(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosAdd"));
    setWindowTitle(QStringLiteral("Agregar Facturas a Despacho - Click Derecho para Filtrar Columnas"));

    idCD = new CentreBox(this);
    idCD->setMinimumWidth(260);
    QLabel* centreCaption = Caption(this, QStringLiteral("Centro de Despacho:"), idCD);
    cRuta = CommandButton(this, QStringLiteral("cRuta"), QStringLiteral("Asignar a Ruta"));
    cRuta->setToolTip(QStringLiteral("Asigna las Direcciones en las facturas a una ruta Especifica"));
    cMarcar = CommandButton(this, QStringLiteral("cMarcar"), QStringLiteral("Marcar Todas"));
    vsData = new CheckGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setAccessibleName(QStringLiteral("Facturas"));
    vsData->gridModel()->setColumns(InvoiceColumns());
    F5 = new QLabel(QStringLiteral("[F5] - Ver todas las facturas pendientes de entrega"), this);
    F5->setObjectName(QStringLiteral("F5"));
    F2 = new QLabel(QStringLiteral("[F2] - Ver todas las facturas de este Cliente"), this);
    F2->setObjectName(QStringLiteral("F2"));
    Label8 = new QLabel(QStringLiteral("[F9] - Ver el detalle de la factura seleccionada"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    // It is created before the layout, because its row and its status line are placed in the
    // window's layout below.
    m_marking = new ScannerAndGauge(this, vsData);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(centreCaption);
    top->addWidget(idCD);
    top->addStretch();
    top->addWidget(cRuta);
    top->addWidget(cMarcar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(m_marking->row());
    layout->addWidget(vsData, 1);
    // keysAndColours uses the F5, F2 and Label8 labels, so it can only run after they are created
    // above.
    layout->addLayout(keysAndColours());
    layout->addWidget(m_marking->statusLine());

    buildFilterMenu();
    setTabOrder(idCD, vsData);
    setTabOrder(vsData, cRuta);
    setTabOrder(cRuta, cMarcar);
    // The tab order ends in the scanner box.
    setTabOrder(cMarcar, m_marking->box());
    bindKeys();
    showingCentreList(true);
    resize(1000, 600);
}

QLayout* frmMov_DespachosAdd::keysAndColours() {
    auto* legendCaption =
        new QLabel(QStringLiteral("El Color significa que el cliente tiene pendientes de entrega"), this);
    legendCaption->setObjectName(QStringLiteral("lLeyenda"));
    legendCaption->setWordWrap(true);
    auto* hints = new QVBoxLayout;
    hints->setSpacing(2);
    hints->addWidget(F5);
    hints->addWidget(F2);
    hints->addWidget(Label8);

    auto* colours = new QHBoxLayout;
    colours->setSpacing(4);
    colours->addWidget(
        legendEntry(this, QStringLiteral("lColor2"), QStringLiteral("2 Facturas"), QColor(255, 255, 192)));
    colours->addWidget(
        legendEntry(this, QStringLiteral("lColor3"), QStringLiteral("3 Facturas"), QColor(192, 255, 192)));
    colours->addWidget(
        legendEntry(this, QStringLiteral("lColor4"), QStringLiteral("4 Facturas"), QColor(192, 192, 255)));
    colours->addWidget(legendEntry(this, QStringLiteral("lColor5"), QStringLiteral("Mas de 4 Facturas"),
                                   QColor(255, 224, 192)));
    auto* legend = new QVBoxLayout;
    legend->setSpacing(2);
    legend->addWidget(legendCaption);
    legend->addLayout(colours);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    bottom->addLayout(hints);
    bottom->addStretch();
    bottom->addLayout(legend);
    return bottom;
}

// Releasing the right button over the grid only records the cell in filtros. The chosen action
// then works on that recorded cell.
void frmMov_DespachosAdd::buildFilterMenu() {
    mnFiltros = new QMenu(QStringLiteral("Filtros"), this);
    mnFiltros->setObjectName(QStringLiteral("mnFiltros"));
    mnSubFiltros.append(mnFiltros->addAction(QStringLiteral("Aplicar Filtro")));
    mnSubFiltros.append(mnFiltros->addAction(QStringLiteral("Limpiar Filtros")));
    connect(mnSubFiltros[AplicarFiltro], &QAction::triggered, this, &frmMov_DespachosAdd::aplicarFiltro);
    connect(mnSubFiltros[LimpiarFiltros], &QAction::triggered, this, &frmMov_DespachosAdd::limpiarFiltros);
    connect(vsData, &CheckGrid::rightButtonReleased, this, &frmMov_DespachosAdd::filtros);
}

void frmMov_DespachosAdd::bindKeys() {
    // Enter and Esc are bound on the grid only, so Enter in the scanner box does not trigger an
    // add.
    onKey(vsData, Qt::Key_Return, [this] { agregar(); });
    onKey(vsData, Qt::Key_Escape, [this] { close(); });
    // On their release, wherever the focus is in the window (the scanner box included).
    onKeyRelease(this, Qt::Key_F2, [this] { verCliente(); });
    onKeyRelease(this, Qt::Key_F5, [this] { GetDataDes(); });
    onKeyRelease(this, Qt::Key_F9, [this] { verDetalle(); });
    connect(idCD, &QComboBox::activated, this, &frmMov_DespachosAdd::elegirCentro);
    connect(cMarcar, &QPushButton::clicked, this, &frmMov_DespachosAdd::marcarTodas);
    connect(cRuta, &QPushButton::clicked, this, &frmMov_DespachosAdd::asignarRuta);
}

frmMov_DespachosAdd& frmMov_DespachosAdd::instance() {
    return uniqueWindow<frmMov_DespachosAdd>();
}

CheckGridModel& frmMov_DespachosAdd::grid() const {
    return *vsData->gridModel();
}

void frmMov_DespachosAdd::onOpening() {
    // Opened, not shown again after a minimise or by a window that comes back to it.
    abrir();
}

// Returning true lets the close go ahead. The reset keeps a later opener from inheriting the
// planner mode, the load or the previous trip's gauge figures.
bool frmMov_DespachosAdd::onClosing() {
    // The next opening is in trip mode unless its opener says otherwise, and shows a load only
    // when its opener hands one over.
    m_mode = Mode::Trip;
    m_tripLoad.reset();
    m_carga.reset();
    return true;
}

void frmMov_DespachosAdd::abrir() {
    idCD->fill();
    // A planner load weighs nothing.
    m_marking->start(m_mode == Mode::Trip ? m_tripLoad : std::nullopt);
    GetDataDes();
    vsData->setFocus(Qt::OtherFocusReason);
}

void frmMov_DespachosAdd::elegirCentro() {
    GetDataDes();
}

void frmMov_DespachosAdd::showingCentreList(bool centre) {
    setBold(F5, centre);
    setBold(F2, !centre);
}

void frmMov_DespachosAdd::cursorOnFirstRow() {
    // The first row's mark, so that Space marks it at once; the key column is out of sight.
    if (grid().rowCount() > 0)
        vsData->setCurrentCell(0, ColSeleccionar);
}

// The rows go first, so a connection that cannot open leaves an empty grid, with no column sizing
// and no cursor placed.
void frmMov_DespachosAdd::GetDataDes() {
    BusyCursor busy;
    CheckGridModel& model = grid();
    model.clearRows();
    // Every row comes back: no header may still claim a filter.
    ClearFilterMarks(model);
    showingCentreList(true);
    {
        DbScope scope(DbScope::Cursor::Unchanged);
        if (!scope)
            return;
        RowSet rows = scope.query(DespachosCalls::PendingInvoices(idCD->centre()));
        // The read is shown to the gauge part first, which records whether the rows carry weights.
        // Then the grid takes the rows, painting them from the COLOR column.
        m_marking->listRead(rows);
        model.loadRows(rows, QStringLiteral("COLOR"));
    }
    vsData->autoSizeColumns();
    cursorOnFirstRow();
}

// The F5 and F2 hints switch emphasis even when there is no row to take a customer from.
void frmMov_DespachosAdd::verCliente() {
    showingCentreList(false);
    CheckGridModel& model = grid();
    const int row = vsData->currentRow();
    if (model.rowCount() == 0 || row < 0)
        return;
    // The customer is read from the hidden first column before clearRows, which would discard it.
    const QString customer = model.text(row, ColIdCliente);
    BusyCursor busy;
    model.clearRows();
    ClearFilterMarks(model);
    {
        DbScope scope(DbScope::Cursor::Unchanged);
        if (!scope)
            return;
        RowSet rows = scope.query(DespachosCalls::CustomerPendingInvoices(customer));
        m_marking->listRead(rows);
        // The customer list has no centre columns and no colours: those cells stay empty.
        model.loadRows(rows);
    }
    cursorOnFirstRow();
}

// The detail window receives the invoice's series, number, customer and the two place texts before
// it is opened as a child. A number that is not an integer opens nothing.
void frmMov_DespachosAdd::verDetalle() {
    const CheckGridModel& model = grid();
    const int row = vsData->currentRow();
    if (model.rowCount() == 0 || row < 0)
        return;
    const std::optional<qint64> numero = IntegerValue(model.value(row, ColNumero));
    if (!numero)
        return;
    frmMov_DespachosDetalle& detail = frmMov_DespachosDetalle::instance();
    detail.setInvoice(model.text(row, ColSerie), *numero, model.text(row, ColCliente),
                      model.text(row, ColEmitida), model.text(row, ColEntrega));
    openChild(&detail);
}

// Enter with nothing marked closes the window without sending anything.
void frmMov_DespachosAdd::agregar() {
    CheckGridModel& model = grid();
    const QList<int> marked = model.checkedRows(ColSeleccionar);
    if (marked.isEmpty()) {
        close();
        return;
    }
    const bool planner = m_mode == Mode::PlannerLoad;
    const std::optional<qint64> target = planner ? m_carga : m_despacho;
    // Without a trip or a load to go to, nothing is sent and the marks stay.
    if (!target)
        return;
    QList<InvoiceToAdd> invoices;
    for (int row : marked)
        invoices.append({model.text(row, ColSerie), IntegerValue(model.value(row, ColNumero)),
                         model.text(row, ColSerie) + u' ' + model.text(row, ColNumero)});
    AddAccount account;
    {
        BusyCursor busy;
        account = AddInvoices({*target, planner, runContext().UserCode}, invoices);
    }
    if (account.nothingSent)
        return;
    // Those added are unmarked; the rest stay marked, so that Enter again sends only what is left.
    for (int index : account.added)
        model.setChecked(marked.at(index), ColSeleccionar, false);
    // An empty message means every invoice went, so the window closes.
    if (account.message.isEmpty()) {
        close();
        return;
    }
    // The reread load reaches the gauge only in trip mode. It is also kept in m_tripLoad for as
    // long as the window stays open.
    if (account.tripLoad && m_mode == Mode::Trip) {
        m_tripLoad = account.tripLoad;
        m_marking->tripLoadRead(*account.tripLoad);
    }
    ShowError(account.message);
}

// With 25 data rows the message shows 26. Rows hidden by a filter are not marked.
void frmMov_DespachosAdd::marcarTodas() {
    CheckGridModel& model = grid();
    // The row count with the header row, as the grid counts its rows.
    ShowError(QString::number(model.rowCount() + 1));
    model.checkVisibleRows(ColSeleccionar);
    vsData->setFocus(Qt::OtherFocusReason);
}

void frmMov_DespachosAdd::asignarRuta() {
    // The grid gets the focus back when the route window closes.
    vsData->setFocus(Qt::OtherFocusReason);
    openChild(&frmCon_Rutas::instance());
}

// The cell is recorded even when the grid is empty, but the menu only pops up when there are rows.
void frmMov_DespachosAdd::filtros(int row, int column, const QPoint& globalPosition) {
    m_filterColumn = column;
    m_filterRow = row;
    if (grid().rowCount() > 0)
        mnFiltros->popup(globalPosition);
}

void frmMov_DespachosAdd::aplicarFiltro() {
    vsData->setFocus(Qt::OtherFocusReason);
    // The dialog itself starts its text with the cell the filter was asked on.
    zFiltro::Filtrar(this, {vsData, m_filterColumn, m_filterRow});
}

// GetDataDes reloads the whole list, so the marks go along with the filters.
void frmMov_DespachosAdd::limpiarFiltros() {
    ClearFilterMarks(grid());
    GetDataDes();
}

// An invoice whose number is not an integer still appears, with no number. The route window passes
// over such entries.
QList<MarkedInvoice> frmMov_DespachosAdd::MarkedInvoices() const {
    QList<MarkedInvoice> marked;
    const CheckGridModel& model = grid();
    for (int row : model.checkedRows(ColSeleccionar))
        marked.append({model.text(row, ColSerie), IntegerValue(model.value(row, ColNumero))});
    return marked;
}

} // namespace despachos
