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
#include "dispatch/frmCon_Rutas.h"
#include "dispatch/frmMov_DespachosDetalle.h"
#include "lookups/zFiltro.h"
#include "widgets/CentreBox.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/ControlNames.h"
#include "widgets/GridFilter.h"
#include "widgets/KeyFilters.h"
#include "widgets/LoadGauge.h"
#include "widgets/Tag.h"
#include "widgets/TextWidth.h"
#include "widgets/WindowParts.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

enum FilterEntry { AplicarFiltro = 0, LimpiarFiltros = 1 };

const QString PlannerMode = QStringLiteral("Bee");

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

QList<CheckGridModel::Column> frmMov_DespachosAdd::InvoiceColumns() {
    using Kind = CheckGridModel::ColumnKind;
    const Qt::Alignment centred = Qt::AlignCenter;
    const QString date = QStringLiteral("dd-MMM-yyyy");
    return {
        {.header = QStringLiteral("IdCliente"), .source = QStringLiteral("IdCliente"), .hidden = true},
        {.header = QStringLiteral("Selecionar"), .kind = Kind::Check},
        {.header = QStringLiteral("Serie"), .source = QStringLiteral("Serie")},
        {.header = QStringLiteral("Numero"), .source = QStringLiteral("Numero")},
        {.header = QStringLiteral("Fecha Emision"),
         .kind = Kind::Date,
         .source = QStringLiteral("Fecha"),
         .format = date,
         .alignment = centred},
        {.header = QStringLiteral("Fecha Entrega"),
         .kind = Kind::Date,
         .source = QStringLiteral("Fecha_Entrega"),
         .format = date,
         .alignment = centred},
        {.header = QStringLiteral("Cliente"), .source = QStringLiteral("TNombre")},
        {.header = QStringLiteral("Emitida en:"), .source = QStringLiteral("Emitida")},
        {.header = QStringLiteral("Direccion de Entrega"), .source = QStringLiteral("Entrega")},
        {.header = QStringLiteral("Estado"), .source = QStringLiteral("Estado")},
        {.header = QStringLiteral("Ciudad"), .source = QStringLiteral("Ciudad")},
        {.header = QStringLiteral("Ruta"), .source = QStringLiteral("Ruta")},
        {.header = QStringLiteral("Forma de Pago"), .source = QStringLiteral("TipoPago")},
        {.header = u"Peso"_s, .kind = Kind::Other, .source = u"Peso"_s, .hidden = true},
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

    Parametro = new QLabel(this);
    Parametro->setObjectName(QStringLiteral("Parametro"));
    Parametro->setVisible(false);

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

    gauge = new LoadGauge(this);
    gauge->setVisible(false);
    tEscanear = new QLineEdit(this);
    tEscanear->setObjectName(u"tEscanear"_s);
    // Wide enough for a long series and number in any font and at any scale.
    KeepWidthFor(tEscanear, u"WWW-00000000"_s);
    auto* scanCaption = new QLabel(u"Escanear factura:"_s, this);
    scanCaption->setBuddy(tEscanear);
    SBEstado = new QStatusBar(this);
    SBEstado->setObjectName(u"SBEstado"_s);
    SBEstado->setSizeGripEnabled(false);

    auto* legendCaption =
        new QLabel(QStringLiteral("El Color significa que el cliente tiene pendientes de entrega"), this);
    legendCaption->setObjectName(QStringLiteral("lLeyenda"));
    legendCaption->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(centreCaption);
    top->addWidget(idCD);
    top->addStretch();
    top->addWidget(cRuta);
    top->addWidget(cMarcar);

    auto* loadAndScan = new QHBoxLayout;
    loadAndScan->setSpacing(8);
    loadAndScan->addWidget(gauge);
    loadAndScan->addStretch();
    loadAndScan->addWidget(scanCaption);
    loadAndScan->addWidget(tEscanear);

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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(loadAndScan);
    layout->addWidget(vsData, 1);
    layout->addLayout(bottom);
    layout->addWidget(Parametro);
    layout->addWidget(SBEstado);

    mnFiltros = new QMenu(QStringLiteral("Filtros"), this);
    mnFiltros->setObjectName(QStringLiteral("mnFiltros"));
    mnSubFiltros.append(mnFiltros->addAction(QStringLiteral("Aplicar Filtro")));
    mnSubFiltros.append(mnFiltros->addAction(QStringLiteral("Limpiar Filtros")));
    connect(mnSubFiltros[AplicarFiltro], &QAction::triggered, this, &frmMov_DespachosAdd::aplicarFiltro);
    connect(mnSubFiltros[LimpiarFiltros], &QAction::triggered, this, &frmMov_DespachosAdd::limpiarFiltros);

    setTabOrder(idCD, vsData);
    setTabOrder(vsData, cRuta);
    setTabOrder(cRuta, cMarcar);
    setTabOrder(cMarcar, tEscanear);

    onKey(vsData, Qt::Key_Return, [this] { agregar(); });
    onKey(vsData, Qt::Key_Escape, [this] { close(); });
    connect(idCD, &QComboBox::activated, this, &frmMov_DespachosAdd::elegirCentro);
    connect(cMarcar, &QPushButton::clicked, this, &frmMov_DespachosAdd::marcarTodas);
    connect(cRuta, &QPushButton::clicked, this, &frmMov_DespachosAdd::asignarRuta);
    connect(vsData, &CheckGrid::rightButtonReleased, this, &frmMov_DespachosAdd::filtros);
    onKey(tEscanear, Qt::Key_Return, [this] { escanear(); });
    // A text box keeps the release of every key, where the window reads its function keys.
    onKeyRelease(tEscanear, Qt::Key_F2, [this] { verCliente(); });
    onKeyRelease(tEscanear, Qt::Key_F5, [this] { GetDataDes(); });
    onKeyRelease(tEscanear, Qt::Key_F9, [this] { verDetalle(); });
    // Marks change one by one (a click, Space, the scanner, each invoice added) or all at once
    // ("Marcar Todas"); a new list has none.
    CheckGridModel* marks = vsData->gridModel();
    connect(marks, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                if (first.column() <= ColSeleccionar && ColSeleccionar <= last.column())
                    marcasCambiadas();
            });
    connect(marks, &QAbstractItemModel::modelReset, this, &frmMov_DespachosAdd::marcasCambiadas);

    showingCentreList(true);
    resize(1000, 600);
}

frmMov_DespachosAdd& frmMov_DespachosAdd::instance() {
    return uniqueWindow<frmMov_DespachosAdd>();
}

CheckGridModel& frmMov_DespachosAdd::grid() const {
    return *vsData->gridModel();
}

void frmMov_DespachosAdd::setParametro(const QString& text) {
    Parametro->setText(text);
}

void frmMov_DespachosAdd::onOpening() {
    // Opened, not shown again after a minimise or by a window that comes back to it.
    abrir();
}

bool frmMov_DespachosAdd::onClosing() {
    // The next opening is in trip mode unless its opener says otherwise, and shows a load only
    // when its opener hands one over.
    Parametro->clear();
    m_tripLoad.reset();
    m_carga.reset();
    return true;
}

void frmMov_DespachosAdd::abrir() {
    idCD->fill();
    const bool showLoad = m_tripLoad && Parametro->text() != PlannerMode;
    gauge->setVisible(showLoad);
    if (showLoad)
        gauge->setTrip(*m_tripLoad);
    tEscanear->clear();
    SBEstado->clearMessage();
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
        m_weightsListed = rows.columnIndex(u"Peso"_s) >= 0;
        model.loadRows(rows, QStringLiteral("COLOR"));
    }
    vsData->autoSizeColumns();
    cursorOnFirstRow();
}

void frmMov_DespachosAdd::verCliente() {
    showingCentreList(false);
    CheckGridModel& model = grid();
    const int row = vsData->currentRow();
    if (model.rowCount() == 0 || row < 0)
        return;
    const QString customer = model.text(row, ColIdCliente);
    BusyCursor busy;
    model.clearRows();
    ClearFilterMarks(model);
    {
        DbScope scope(DbScope::Cursor::Unchanged);
        if (!scope)
            return;
        RowSet rows = scope.query(DespachosCalls::CustomerPendingInvoices(customer));
        m_weightsListed = rows.columnIndex(u"Peso"_s) >= 0;
        // The customer list has no centre columns and no colours: those cells stay empty.
        model.loadRows(rows);
    }
    cursorOnFirstRow();
}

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

namespace {

// An invoice as the user reads it in the messages: "FZ 8349".
QString invoiceName(const CheckGridModel& model, int row) {
    return model.text(row, frmMov_DespachosAdd::ColSerie) + u' ' +
           model.text(row, frmMov_DespachosAdd::ColNumero);
}

// The invoices the trip or the load holds, as "SERIE NUMERO", read again after a lost answer;
// nullopt when they could not be read either.
std::optional<QSet<QString>> invoicesHeld(bool planner, qint64 target) {
    DbScope scope(DbScope::Cursor::Unchanged);
    RowSet rows =
        scope.query(planner ? DespachosBeeCalls::LoadLines(target) : DespachosCalls::TripInvoices(target));
    if (!rows.ok())
        return std::nullopt;
    QSet<QString> held;
    for (; !rows.eof(); rows.moveNext()) {
        const std::optional<qint64> numero = IntegerValue(rows.value(u"NUMERO"_s));
        if (numero)
            held.insert(rows.text(u"SERIE"_s).trimmed() + u' ' + QString::number(*numero));
    }
    return rows.ok() ? std::optional(held) : std::nullopt;
}

} // namespace

void frmMov_DespachosAdd::agregar() {
    CheckGridModel& model = grid();
    const QList<int> marked = model.checkedRows(ColSeleccionar);
    if (marked.isEmpty()) {
        close();
        return;
    }
    const bool planner = Parametro->text() == PlannerMode;
    const std::optional<qint64> target = planner ? m_carga : m_despacho;
    // Without a trip or a load to go to, nothing is sent and the marks stay.
    if (!target)
        return;
    // Every marked invoice is tried; those added are unmarked, the refused ones stay marked and
    // are told together at the end, so that Enter again sends only what is left. When the link
    // to the server is lost, the rest is not sent; an add whose answer was lost is never sent
    // again blindly: what the trip holds is read again and the marks follow it.
    QStringList refusals;
    QStringList added;
    QList<int> unanswered;
    QList<int> notSent;
    bool linkLost = false;
    BusyCursor busy;
    for (int row : marked) {
        if (linkLost) {
            notSent.append(row);
            continue;
        }
        const std::optional<qint64> numero = IntegerValue(model.value(row, ColNumero));
        QString reason;
        if (!numero) {
            reason = QStringLiteral("no tiene un numero valido");
        } else {
            // A connection that cannot be opened has been shown; the rest are not tried.
            DbScope scope(DbScope::Cursor::Unchanged);
            if (!scope) {
                if (added.isEmpty() && refusals.isEmpty())
                    return;
                linkLost = true;
                notSent.append(row);
                continue;
            }
            const QString call =
                planner ? DespachosBeeCalls::AddInvoice(model.text(row, ColSerie), *numero, *target,
                                                        runContext().UserCode)
                        : DespachosCalls::AddInvoice(model.text(row, ColSerie), *numero, *target);
            if (scope.tryCommand(call, &reason)) {
                model.setChecked(row, ColSeleccionar, false);
                added.append(invoiceName(model, row));
                continue;
            }
            if (scope.answerLost()) {
                linkLost = true;
                unanswered.append(row);
                continue;
            }
        }
        refusals.append(QStringLiteral("%1: %2").arg(invoiceName(model, row), reason));
    }
    if (!linkLost) {
        if (refusals.isEmpty()) {
            close();
            return;
        }
        ShowError((refusals.size() == 1
                       ? QStringLiteral("No se agrego esta factura (sigue marcada):\n")
                       : QStringLiteral("No se agregaron estas facturas (siguen marcadas):\n")) +
                  refusals.join(u'\n'));
        return;
    }
    tellLostLink(added, refusals, unanswered, notSent, planner, *target);
}

void frmMov_DespachosAdd::tellLostLink(QStringList added, const QStringList& refusals,
                                       const QList<int>& unanswered, const QList<int>& notSent, bool planner,
                                       qint64 target) {
    CheckGridModel& model = grid();
    QStringList missing;
    for (int row : notSent)
        missing.append(invoiceName(model, row));
    QStringList unknown;
    if (!unanswered.isEmpty()) {
        const std::optional<QSet<QString>> held = invoicesHeld(planner, target);
        for (int row : unanswered) {
            const QString name = invoiceName(model, row);
            if (!held) {
                unknown.append(name);
            } else if (held->contains(
                           model.text(row, ColSerie).trimmed() + u' ' +
                           QString::number(IntegerValue(model.value(row, ColNumero)).value_or(0)))) {
                model.setChecked(row, ColSeleccionar, false);
                added.append(name);
            } else {
                missing.prepend(name);
            }
        }
    }
    QString text =
        QStringLiteral("Se perdió la conexión con el servidor mientras se agregaban las facturas.");
    const auto list = [&text](const QString& heading, const QStringList& names) {
        if (!names.isEmpty())
            text += u"\n\n"_s + heading + u"\n"_s + names.join(u", "_s);
    };
    list(planner ? QStringLiteral("Agregadas a la carga:") : QStringLiteral("Agregadas al despacho:"), added);
    list(QStringLiteral("No se agregaron (siguen marcadas):"), missing);
    list(QStringLiteral("No se agregaron por rechazo (siguen marcadas):"), refusals);
    list(QStringLiteral(
             "Sin confirmar: no se pudo leer de nuevo el contenido (siguen marcadas; revíselo antes de "
             "volver a agregarlas):"),
         unknown);
    ShowError(text);
}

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

void frmMov_DespachosAdd::limpiarFiltros() {
    ClearFilterMarks(grid());
    GetDataDes();
}

void frmMov_DespachosAdd::marcasCambiadas() {
    // Every change of a burst (thousands of marks taken off one by one as their invoices are
    // added) is weighed once, when the burst is over.
    if (m_loadPending || !gauge->isVisibleTo(this))
        return;
    m_loadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_loadPending = false;
        mostrarCarga();
    });
}

void frmMov_DespachosAdd::mostrarCarga() {
    if (!gauge->isVisibleTo(this))
        return;
    if (!m_weightsListed) {
        gauge->setMarked(std::nullopt);
        return;
    }
    const CheckGridModel& model = grid();
    double marked = 0.0;
    for (int row : model.checkedRows(ColSeleccionar))
        marked += WeightValue(model.value(row, ColPeso));
    gauge->setMarked(marked);
}

int frmMov_DespachosAdd::rowOfInvoice(const InvoiceCode& code) const {
    const CheckGridModel& model = grid();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (IntegerValue(model.value(row, ColNumero)) == code.Numero &&
            model.text(row, ColSerie).trimmed().compare(code.Serie, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void frmMov_DespachosAdd::escanear() {
    const QString typed = tEscanear->text().trimmed();
    if (typed.isEmpty())
        return;
    const std::optional<InvoiceCode> code = ReadInvoiceCode(typed);
    const int row = code ? rowOfInvoice(*code) : -1;
    if (row < 0) {
        ShowStatus(SBEstado, code ? u"La factura %1 no está en la lista."_s.arg(code->text())
                                  : u"\"%1\" no es una serie y número de factura."_s.arg(typed));
        ui().beep();
        // Selected, so that the next scan replaces it and a typing error can be mended.
        tEscanear->selectAll();
        return;
    }
    tEscanear->clear();
    CheckGridModel& model = grid();
    if (model.isChecked(row, ColSeleccionar)) {
        vsData->setCurrentCell(row, ColSeleccionar);
        ShowStatus(SBEstado, u"La factura %1 ya está marcada."_s.arg(code->text()));
        return;
    }
    model.setChecked(row, ColSeleccionar, true);
    // Said on the status line as well: the mark is out of sight while the focus stays in the box,
    // and a screen reader would otherwise hear nothing of a scan that worked.
    if (vsData->setCurrentCell(row, ColSeleccionar))
        ShowStatus(SBEstado, u"La factura %1 quedó marcada."_s.arg(code->text()));
    else
        ShowStatus(SBEstado,
                   u"La factura %1 quedó marcada; un filtro la oculta de la lista."_s.arg(code->text()));
}

QList<MarkedInvoice> frmMov_DespachosAdd::MarkedInvoices() const {
    QList<MarkedInvoice> marked;
    const CheckGridModel& model = grid();
    for (int row : model.checkedRows(ColSeleccionar))
        marked.append({model.text(row, ColSerie), IntegerValue(model.value(row, ColNumero))});
    return marked;
}

void frmMov_DespachosAdd::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        AppWindow::keyReleaseEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_F2:
        verCliente();
        break;
    case Qt::Key_F5:
        GetDataDes();
        break;
    case Qt::Key_F9:
        verDetalle();
        break;
    default:
        AppWindow::keyReleaseEvent(event);
        return;
    }
    event->accept();
}

} // namespace despachos
