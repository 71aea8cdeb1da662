/*
 * The route liquidation window for one trip. setNumero stores the trip in m_trip and shows its
 * number. Each activation then reads the trip header and its invoice list; with no trip, both
 * reads, and printing, do nothing. From the current invoice, activating the row opens the delivery
 * confirmation beside this window, and Delete opens the return window after a permission check.
 * The return window calls getDespachosDet after recording a return, and the reload keeps the
 * selected row position.
 */
#include "delivery/frmMov_RecepcionesData.h"

#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "delivery/ReceptionPrinting.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "delivery/frmMov_RecepcionesRet.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {
// The order must match the captions given to setColumns. ColPersona and ColNotas are the hidden
// columns that carry the recorded receiver and notes.
enum Column { ColSerie, ColNumero, ColFecha, ColCliente, ColRecibio, ColPersona, ColNotas };
}

frmMov_RecepcionesData::frmMov_RecepcionesData(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_RecepcionesData"));
    setWindowTitle(QStringLiteral("Despachos"));

    QLabel* banner = Banner(this, QStringLiteral(" Recepcion de Documentos de Despachos"));

    Numero = ValueLabel(this, QStringLiteral("Numero"));
    Fecha = ValueLabel(this, QStringLiteral("Fecha"));
    Piloto = ValueLabel(this, QStringLiteral("Piloto"));
    Vehiculo = ValueLabel(this, QStringLiteral("Vehiculo"));
    Descripcion = ValueLabel(this, QStringLiteral("Descripcion"));
    auto* header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("NUMERO:"), this), 0, 0);
    header->addWidget(Numero, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("FECHA:"), this), 0, 2);
    header->addWidget(Fecha, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("PILOTO:"), this), 1, 0);
    header->addWidget(Piloto, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("VEHICULO:"), this), 1, 2);
    header->addWidget(Vehiculo, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("DESC.:"), this), 2, 0);
    // The description spans the three value and label columns of the third grid row.
    header->addWidget(Descripcion, 2, 1, 1, 3);
    // Only the value columns stretch, so the captions keep their natural width.
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setAccessibleName(QStringLiteral("Facturas del despacho"));
    lvData->setColumns({QStringLiteral("SERIE"), QStringLiteral("NUMERO"), QStringLiteral("FECHA"),
                        QStringLiteral("CLIENTE"), QStringLiteral("RECIBIO"), QStringLiteral("P"),
                        QStringLiteral("N")});
    lvData->setColumnAlignment(ColNumero, Qt::AlignRight | Qt::AlignVCenter);
    lvData->header()->resizeSection(ColSerie, 60);
    lvData->header()->resizeSection(ColNumero, 80);
    lvData->header()->resizeSection(ColFecha, 95);
    lvData->header()->resizeSection(ColCliente, 360);
    lvData->header()->resizeSection(ColRecibio, 80);
    // Receiver and notes only travel to the confirmation window.
    lvData->setColumnHidden(ColPersona, true);
    lvData->setColumnHidden(ColNotas, true);

    auto* help = new QLabel(
        QStringLiteral("[Enter ó Intro] Recibir Documento    [Del ó Supr] Regresar Documento para Despacho"),
        this);
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(banner);
    layout->addLayout(header);
    layout->addWidget(lvData, 1);
    layout->addWidget(help);
    layout->addLayout(ButtonRow({cImprimir}, {cSalida}));
    resize(860, 540);

    // Activating a row (Enter, as the help line says) opens the confirmation of that invoice.
    connect(lvData, &ReportList::rowActivated, this, [this] { recibir(); });
    // Delete and Escape are caught on the list itself, where the focus is put on activation.
    onKey(lvData, Qt::Key_Delete, [this] { regresar(); });
    onKey(lvData, Qt::Key_Escape, [this] { close(); });
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_RecepcionesData::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_RecepcionesData& frmMov_RecepcionesData::instance() {
    return uniqueWindow<frmMov_RecepcionesData>();
}

QString frmMov_RecepcionesData::numero() const {
    return Numero->text();
}

// An empty number clears the label and m_trip, and that makes the header and invoice reads skip.
void frmMov_RecepcionesData::setNumero(std::optional<qint64> numero) {
    m_trip = numero;
    Numero->setText(numero ? QString::number(*numero) : QString());
}

void frmMov_RecepcionesData::onActivated() {
    // The header comes first, then the invoices; both are reread on every activation.
    leerEncabezado();
    getDespachosDet();
    lvData->setFocus(Qt::OtherFocusReason);
}

void frmMov_RecepcionesData::leerEncabezado() {
    if (!m_trip)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(DespachosCalls::TripHeader(*m_trip));
    // With no row for the trip, the header labels keep whatever they showed before.
    if (!rows.ok() || rows.eof())
        return;
    Fecha->setText(Format(rows.value(QStringLiteral("Fecha")), QStringLiteral("dd-MMM-yyyy")));
    Piloto->setText(rows.text(QStringLiteral("Piloto")));
    Vehiculo->setText(rows.text(QStringLiteral("Vehiculo")));
    Descripcion->setText(rows.text(QStringLiteral("Descripcion")));
}

void frmMov_RecepcionesData::getDespachosDet() {
    if (!m_trip)
        return;
    // The position is taken before clearRows empties the list. For example, row 4 selected and 6
    // rows reloaded gives row 4 selected again; with only 3 rows reloaded, no row is reselected.
    const int selected = lvData->currentRow();
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(DespachosCalls::ReceptionInvoices(*m_trip));
    lvData->clearRows();
    // The key is the integer NUMERO_F. The hidden cells take PERSONA_RECIBE and NOTAS, so the
    // confirmation opens with what was recorded.
    for (; rows.ok() && !rows.eof(); rows.moveNext())
        lvData->addRow({rows.text(QStringLiteral("SERIE")), rows.text(QStringLiteral("NUMERO_F")),
                        Format(rows.value(QStringLiteral("FECHA")), QStringLiteral("dd-MMM-yyyy")),
                        rows.text(QStringLiteral("TNOMBRE")), rows.text(QStringLiteral("RECIBE")),
                        rows.text(QStringLiteral("PERSONA_RECIBE")), rows.text(QStringLiteral("NOTAS"))},
                       IntegerValue(rows.value(QStringLiteral("NUMERO_F"))));
    // The user stays on the invoice being settled.
    if (selected >= 0 && selected < lvData->rowCount())
        lvData->selectRow(selected);
}

void frmMov_RecepcionesData::recibir() {
    const int row = lvData->currentRow();
    if (lvData->rowCount() == 0 || row < 0)
        return;
    // An invoice listed without a whole number could not be confirmed: nothing opens for it.
    const std::optional<qint64> factura = lvData->rowKey(row);
    if (!factura)
        return;
    frmMov_RecepcionesRec& confirmation = frmMov_RecepcionesRec::instance();
    // m_trip is passed as an optional and may be empty; the confirmation then has no trip to read
    // a lost answer back from.
    confirmation.setInvoice(m_trip, lvData->text(row, ColSerie), *factura, lvData->text(row, ColCliente),
                            lvData->text(row, ColPersona), lvData->text(row, ColNotas));
    openChild(&confirmation, ChildMode::KeepOpenerEnabled);
}

void frmMov_RecepcionesData::regresar() {
    // The permission is checked before anything else, so a user without "DO0" is stopped even on
    // an empty list.
    if (!CheckPermission(QStringLiteral("DO0"), runContext().UserCode))
        return;
    const int row = lvData->currentRow();
    if (lvData->rowCount() == 0 || row < 0)
        return;
    const std::optional<qint64> factura = lvData->rowKey(row);
    // A return, unlike a confirmation, needs the trip, because the return call takes its number.
    if (!m_trip || !factura)
        return;
    frmMov_RecepcionesRet& giveBack = frmMov_RecepcionesRet::instance();
    giveBack.setInvoice(*m_trip, lvData->text(row, ColSerie), *factura, lvData->text(row, ColCliente));
    // Opened without KeepOpenerEnabled, unlike the confirmation.
    openChild(&giveBack);
}

void frmMov_RecepcionesData::imprimir() {
    if (m_trip)
        PrintReception(this, *m_trip);
}

} // namespace despachos
