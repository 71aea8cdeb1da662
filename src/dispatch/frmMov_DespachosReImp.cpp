/*
 * Lists the trips of a chosen date range and opens the dispatch sheet of the selected one in the
 * report preview as a reprint. The constructor builds the two date boxes, the list and the
 * buttons, lays them out and wires the buttons. Each opening resets both dates to the server's day
 * and empties the list. "Filtrar" refills the list from the database for the range, and "Imprimir"
 * reads a trip number from the selected row and prepares its sheet. Nothing here writes to the
 * database.
 */
#include "dispatch/frmMov_DespachosReImp.h"

#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "documents/arRep_Despachos.h"
#include "widgets/ControlNames.h"
#include "widgets/DateBox.h"
#include "widgets/ReportList.h"
#include "widgets/ReportPreview.h"
#include "widgets/WindowParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

frmMov_DespachosReImp::frmMov_DespachosReImp(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosReImp"));
    setWindowTitle(QStringLiteral("Re Impresion de Despachos"));

    fDel = CreateDateBox(this, QStringLiteral("fDel"));
    fAl = CreateDateBox(this, QStringLiteral("fAl"));
    cFiltrar = CommandButton(this, QStringLiteral("cFiltrar"), QStringLiteral("Filtrar"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setAccessibleName(QStringLiteral("Despachos"));
    lvData->setColumns({QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Piloto"),
                        QStringLiteral("Vehiculo"), QStringLiteral("Descripcion")});
    // Only the first four columns get fixed widths; Descripcion is left as the list sizes it.
    lvData->header()->resizeSection(0, 80);
    lvData->header()->resizeSection(1, 100);
    lvData->header()->resizeSection(2, 200);
    lvData->header()->resizeSection(3, 160);

    auto* range = new QHBoxLayout;
    range->setSpacing(8);
    range->addWidget(Caption(this, QStringLiteral("Desde:"), fDel));
    range->addWidget(fDel);
    range->addSpacing(12);
    range->addWidget(Caption(this, QStringLiteral("Hasta:"), fAl));
    range->addWidget(fAl);
    range->addSpacing(12);
    range->addWidget(cFiltrar);
    range->addStretch();

    QHBoxLayout* buttons = ButtonRow({}, {cImprimir, cSalida});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(range);
    layout->addWidget(lvData, 1);
    layout->addLayout(buttons);
    resize(760, 460);

    connect(cFiltrar, &QPushButton::clicked, this, &frmMov_DespachosReImp::filtrar);
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_DespachosReImp::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_DespachosReImp& frmMov_DespachosReImp::instance() {
    return uniqueWindow<frmMov_DespachosReImp>();
}

void frmMov_DespachosReImp::onOpening() {
    // The default range is the server's day, not the workstation's, so the list matches the dates
    // the database holds.
    const QDate today = ServerNow().date();
    fDel->setDate(today);
    fAl->setDate(today);
    lvData->clearRows();
}

void frmMov_DespachosReImp::filtrar() {
    // Without an open scope the list is left exactly as it was; the scope stays open until the
    // read loop below has finished.
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(DespachosCalls::PrintedTrips(fDel->date(), fAl->date()));
    // A failed query returns before the list is cleared, so the previous results stay on screen.
    if (!rows.ok())
        return;
    lvData->clearRows();
    // Rows are added in the database's order, with the date shown as day, short month name and
    // year.
    for (; !rows.eof(); rows.moveNext()) {
        lvData->addRow({rows.text(QStringLiteral("NUMERO")),
                        Format(rows.value(QStringLiteral("FECHA")), QStringLiteral("dd-MMM-yyyy")),
                        rows.text(QStringLiteral("PILOTO")), rows.text(QStringLiteral("VEHICULO")),
                        rows.text(QStringLiteral("DESCRIPCION"))});
    }
}

void frmMov_DespachosReImp::imprimir() {
    const int row = lvData->currentRow();
    if (row < 0)
        return;
    bool number = false;
    // The trip number comes from the row's text; a row whose text is not a whole number, such as
    // an empty one, prints nothing.
    const int numero = lvData->rowText(row).trimmed().toInt(&number);
    if (!number)
        return;
    // The window stays as it is: a reprint stores nothing and gives nothing back.
    ReportPreview::open(arRep_Despachos::Prepare(numero, true));
}

} // namespace despachos
