/*
 * Shows one trip's header and invoices and lets the user take an invoice off, move it to another
 * open trip, switch to another open trip or print the trip. Every read and command keys on m_trip,
 * which setNumero sets before the window opens. Each activation runs refrescar: header and
 * invoices are read together through ReadWhole in one DbScope, and only when that succeeds are the
 * "Enviar a" and "Ir a" submenus rebuilt from the other open trips over a connection of their own.
 * Commands run first and a reread follows; m_load, taken from the header, goes on to the invoice
 * assignment window.
 */
#include "dispatch/frmMov_DespachosData.h"

#include "core/BusyCursor.h"
#include "core/DbGateway.h"
#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "dispatch/DispatchPrinting.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/KeyFilters.h"
#include "widgets/LoadGauge.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"
#include "widgets/WindowParts.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

// The one pattern for every weight shown, so the header, the list rows and the menu captions
// agree.
const QString WeightPattern = QStringLiteral("##,##0.00");

QString weight(const QVariant& value) {
    return Format(value, WeightPattern);
}

// Entries 0 and 1 of an open-trips submenu: the title and a separator; they do nothing.
QList<QAction*> startEntries(QMenu* menu) {
    // Returned in this order so that indices 0 and 1 of each action list are these two;
    // leerDespachosAbiertos deletes only from index 2 up and keeps them.
    QAction* title = menu->addAction(QStringLiteral("Despachos Abiertos"));
    QAction* separator = menu->addSeparator();
    return {title, separator};
}

} // namespace

frmMov_DespachosData::frmMov_DespachosData(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosData"));
    setWindowTitle(QStringLiteral("Despachos"));

    Numero = ValueLabel(this, QStringLiteral("Numero"));
    Fecha = ValueLabel(this, QStringLiteral("Fecha"));
    Piloto = ValueLabel(this, QStringLiteral("Piloto"));
    Vehiculo = ValueLabel(this, QStringLiteral("Vehiculo"));
    Descripcion = ValueLabel(this, QStringLiteral("Descripcion"));
    MAXIMO = ValueLabel(this, QStringLiteral("MAXIMO"));
    ACTUAL = ValueLabel(this, QStringLiteral("ACTUAL"));
    MAXIMO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ACTUAL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pbCarga = new LoadBar(this);

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(10);
    header->setVerticalSpacing(4);
    // Each field takes two grid columns, caption then value: field column 0 fills grid columns 0
    // and 1, field column 1 fills 2 and 3, so the load bar at (2, 3) sits under the PESO ACTUAL
    // value.
    const auto addField = [this, header](int row, int column, const QString& caption, QLabel* value) {
        header->addWidget(new QLabel(caption, this), row, column * 2);
        header->addWidget(value, row, column * 2 + 1);
    };
    addField(0, 0, QStringLiteral("NUMERO:"), Numero);
    addField(1, 0, QStringLiteral("FECHA:"), Fecha);
    addField(2, 0, QStringLiteral("PILOTO:"), Piloto);
    addField(3, 0, QStringLiteral("VEHICULO:"), Vehiculo);
    addField(4, 0, QStringLiteral("DESC.:"), Descripcion);
    addField(0, 1, QStringLiteral("PESO MAXIMO:"), MAXIMO);
    addField(1, 1, QStringLiteral("PESO ACTUAL:"), ACTUAL);
    header->addWidget(pbCarga, 2, 3);
    header->setColumnStretch(1, 1);

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setAccessibleName(QStringLiteral("Facturas del despacho"));
    lvData->setColumns({QStringLiteral("SERIE"), QStringLiteral("NUMERO"), QStringLiteral("FECHA"),
                        QStringLiteral("CLIENTE"), QStringLiteral("PESO Kg's"),
                        QStringLiteral("Forma de Pago")});
    lvData->header()->resizeSection(0, 60);
    lvData->header()->resizeSection(1, 80);
    lvData->header()->resizeSection(2, 100);
    lvData->header()->resizeSection(3, 280);
    lvData->header()->resizeSection(4, 100);
    // Column 4 holds the weights, right-aligned so their decimals line up.
    lvData->setColumnAlignment(4, Qt::AlignRight | Qt::AlignVCenter);

    auto* Label6 = new QLabel(QStringLiteral("[Ins] Agregar Facturas      [Del] Eliminar Facturas"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));
    QHBoxLayout* buttons = ButtonRow({Label6}, {cImprimir, cSalida});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(lvData, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    // "Opciones" is only ever a pop-up menu. The captions are padded into columns, so the
    // entries are shown in a fixed-width font.
    mnMain = new QMenu(QStringLiteral("Opciones"), this);
    mnMain->setObjectName(QStringLiteral("mnMain"));
    mnEnviarMenu = mnMain->addMenu(QStringLiteral("Enviar a"));
    mnEnviarMenu->setObjectName(QStringLiteral("mnEnviar"));
    mnIrMenu = mnMain->addMenu(QStringLiteral("Ir a"));
    mnIrMenu->setObjectName(QStringLiteral("mnIr"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mnEnviarMenu->setFont(fixed);
    mnEnviarMenu->setToolTipsVisible(true);
    mnIrMenu->setFont(fixed);
    // The action lists mirror the two submenus entry for entry and are what leerDespachosAbiertos
    // trims and refills.
    mnEnviar = startEntries(mnEnviarMenu);
    mnIr = startEntries(mnIrMenu);

    onKey(lvData, Qt::Key_Insert, [this] { agregarFacturas(); });
    onKey(lvData, Qt::Key_Delete, [this] { eliminarFactura(); });
    onKey(lvData, Qt::Key_Escape, [this] { close(); });
    // With no current row (-1) the menu anchors at row 0; the cell's corner is in viewport
    // coordinates and is mapped into the list's own, the frame mostrarOpciones maps to global.
    onKey(lvData, Qt::Key_Menu, [this] {
        const int row = std::max(lvData->currentRow(), 0);
        const QRect cell = lvData->visualItemRect(lvData->topLevelItem(row));
        mostrarOpciones(lvData->viewport()->mapTo(lvData, cell.bottomLeft()));
    });
    connect(lvData, &ReportList::rightButtonPressed, this, &frmMov_DespachosData::mostrarOpciones);
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_DespachosData::Imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_DespachosData& frmMov_DespachosData::instance() {
    return uniqueWindow<frmMov_DespachosData>();
}

QString frmMov_DespachosData::numero() const {
    return Numero->text();
}

// Keeps m_trip and the label in step; nothing is reread here, which is left to activation or to
// the caller, as irA does.
void frmMov_DespachosData::setNumero(std::optional<qint64> numero) {
    m_trip = numero;
    Numero->setText(numero ? QString::number(*numero) : QString());
}

// Rereads on each activation, so the window shows the database as it stands whenever it comes to
// the front.
void frmMov_DespachosData::onActivated() {
    refrescar();
    lvData->setFocus(Qt::OtherFocusReason);
}

// The busy cursor covers both reads; the menus are rebuilt only when leerDespacho returned true,
// since on false the window has already closed.
void frmMov_DespachosData::refrescar() {
    BusyCursor busy;
    if (leerDespacho())
        leerDespachosAbiertos();
}

bool frmMov_DespachosData::leerDespacho() {
    // The header and the invoices are shown together or not at all: a list under an empty
    // header would read as a trip without date, driver or vehicle.
    if (ReadWhole([this] {
            // One scope for both reads; a failed header skips the invoice query, and the lambda's
            // result tells ReadWhole whether the pair is whole.
            DbScope scope;
            leerEncabezado(scope);
            if (!scope.failed())
                leerFacturas(scope);
            return !scope.failed();
        }))
        return true;
    // The user gave up reading it: the window closes rather than stand as an empty trip.
    clearHeader();
    lvData->clearRows();
    close();
    return false;
}

// The Numero label is left alone: it still names the trip, and the reads take the number from
// m_trip.
void frmMov_DespachosData::clearHeader() {
    for (QLabel* label : {Fecha, Piloto, Vehiculo, Descripcion, MAXIMO, ACTUAL})
        label->clear();
    m_load.reset();
    pbCarga->setLoad({});
}

void frmMov_DespachosData::leerEncabezado(DbScope& scope) {
    clearHeader();
    // With no trip handed over, the query is made for trip 0.
    RowSet rows = scope.query(DespachosCalls::TripHeader(trip().value_or(0)));
    // A trip the database does not know leaves the header empty.
    if (rows.ok() && !rows.eof()) {
        Fecha->setText(Format(rows.value(QStringLiteral("Fecha")), QStringLiteral("dd-MMM-yyyy")));
        Piloto->setText(rows.text(QStringLiteral("Piloto")));
        Vehiculo->setText(rows.text(QStringLiteral("Vehiculo")));
        Descripcion->setText(rows.text(QStringLiteral("Descripcion")));
        MAXIMO->setText(weight(rows.value(QStringLiteral("MAXIMO"))) + QStringLiteral(" Kg"));
        ACTUAL->setText(weight(rows.value(QStringLiteral("Peso"))) + QStringLiteral(" Kg"));
        // m_load is set only when the header has a row, so agregarFacturas passes none for a trip
        // the database does not know.
        m_load = VehicleLoad{MaximumWeight(rows.value(QStringLiteral("MAXIMO"))),
                             WeightValue(rows.value(QStringLiteral("Peso")))};
        pbCarga->setLoad(*m_load);
    }
}

void frmMov_DespachosData::leerFacturas(DbScope& scope) {
    // Taken before clearRows empties the list. Example: row 3 of four selected and removed leaves
    // three rows, so min(3, 2) selects row 2, the new last. Row 0 or no selection calls selectRow
    // not at all.
    const int selected = lvData->currentRow();
    lvData->clearRows();
    RowSet rows = scope.query(DespachosCalls::TripInvoices(trip().value_or(0)));
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        lvData->addRow({rows.text(QStringLiteral("SERIE")), rows.text(QStringLiteral("NUMERO")),
                        Format(rows.value(QStringLiteral("FECHA")), QStringLiteral("dd-MMM-yyyy")),
                        rows.text(QStringLiteral("TNOMBRE")), weight(rows.value(QStringLiteral("PESO"))),
                        rows.text(QStringLiteral("TipoPago"))},
                       IntegerValue(rows.value(QStringLiteral("NUMERO"))));
    }
    // After a removal the cursor stays where it was, on the invoice that took the removed one's place.
    if (selected > 0)
        lvData->selectRow(std::min(selected, lvData->rowCount() - 1));
}

void frmMov_DespachosData::leerDespachosAbiertos() {
    // Walking from the end down to index 2 deletes every trip entry of both lists and leaves the
    // title and separator. Both lists only ever grow together in the loop below, so mnEnviar's
    // size also indexes mnIr.
    for (int index = mnEnviar.size() - 1; index >= 2; --index) {
        delete mnEnviar.takeAt(index);
        delete mnIr.takeAt(index);
    }

    // The menus are a convenience: whatever fails here is skipped and never reaches the user,
    // so the rows come through a connection of their own rather than the gateway, which shows
    // every failure.
    ConnectionOptions options;
    options.connectionString = runContext().MainConnectionString;
    QString error;
    std::unique_ptr<DbConnection> connection = openConnection(options, QStringLiteral("main"), &error);
    // A failed connection leaves both submenus with just their title and separator; the error text
    // is not shown.
    if (!connection)
        return;
    RowSet rows = connection->execute(DespachosCalls::OtherOpenTrips(trip().value_or(0)), &error);
    const QString date = Fecha->text();
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        // Each field is padded to a fixed width (8, 50, 12 and 12 characters) so that, in the
        // fixed-width font, the entries line up in columns.
        const QString caption =
            PadText(rows.value(QStringLiteral("Numero")), 8, QStringLiteral("I")) + QStringLiteral(" - ") +
            date + QStringLiteral(" - ") +
            PadText(rows.value(QStringLiteral("VEHICULO")), 50, QStringLiteral("D")) +
            QStringLiteral(" - Act: ") +
            PadText(weight(rows.value(QStringLiteral("PESO"))), 12, QStringLiteral("I")) +
            QStringLiteral(" Kg.") + QStringLiteral(" - Max: ") +
            PadText(weight(rows.value(QStringLiteral("MAXIMO"))), 12, QStringLiteral("I")) +
            QStringLiteral(" Kg.");
        // A trip number the database gave in some other form cannot be a destination.
        const std::optional<qint64> destino = IntegerValue(rows.value(QStringLiteral("NUMERO")));
        if (!destino)
            continue;
        QAction* enviar = mnEnviarMenu->addAction(caption);
        // Only the "Enviar a" entries carry the destination trip's load; the "Ir a" entries carry
        // just the number.
        ShowLoadOn(enviar, {MaximumWeight(rows.value(QStringLiteral("MAXIMO"))),
                            WeightValue(rows.value(QStringLiteral("PESO")))});
        SetTagId(enviar, *destino);
        // The lambda captures the number by value, and with this as context the connection ends
        // with the window.
        connect(enviar, &QAction::triggered, this, [this, target = *destino] { enviarA(target); });
        mnEnviar.append(enviar);
        QAction* ir = mnIrMenu->addAction(caption);
        SetTagId(ir, *destino);
        connect(ir, &QAction::triggered, this, [this, target = *destino] { irA(target); });
        mnIr.append(ir);
    }
}

// m_trip and m_load go over as they are, either of them possibly none.
void frmMov_DespachosData::agregarFacturas() {
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    add.setNumero(m_trip);
    add.setTripLoad(m_load);
    openChild(&add);
}

bool frmMov_DespachosData::selectedInvoice(QString* serie, qint64* numero) const {
    const int row = lvData->currentRow();
    const std::optional<qint64> factura =
        lvData->rowCount() == 0 || row < 0 ? std::nullopt : lvData->rowKey(row);
    if (!factura)
        return false;
    *serie = lvData->rowText(row);
    *numero = *factura;
    return true;
}

void frmMov_DespachosData::eliminarFactura() {
    QString serie;
    qint64 factura = 0;
    // Without a trip or a selected invoice nothing is sent.
    if (!m_trip || !selectedInvoice(&serie, &factura))
        return;
    ExecCommand(DespachosCalls::RemoveInvoice(serie, *m_trip, factura));
    // The reread keeps the cursor at the same position through leerFacturas.
    leerDespacho();
}

void frmMov_DespachosData::enviarA(qint64 destino) {
    QString serie;
    qint64 factura = 0;
    if (!m_trip || !selectedInvoice(&serie, &factura))
        return;
    ExecCommand(DespachosCalls::MoveInvoice(factura, serie, *m_trip, destino));
    // A full refresh, because the "Enviar a" entries show each trip's load and both trips' loads
    // have changed.
    refrescar();
}

void frmMov_DespachosData::irA(qint64 numero) {
    // The new trip becomes current and the refresh rebuilds the menus around it, since the
    // open-trips query is given the current trip's number.
    setNumero(numero);
    refrescar();
}

void frmMov_DespachosData::mostrarOpciones(const QPoint& pressPosition) {
    // An empty list opens no menu.
    if (lvData->rowCount() == 0)
        return;
    mnMain->popup(lvData->mapToGlobal(pressPosition));
}

void frmMov_DespachosData::Imprimir() {
    if (m_trip)
        PrintTrip(this, *m_trip);
}

} // namespace despachos
