/*
 * A window that asks for a date range and opens the preview of the delivery times report for it.
 * The constructor lays out both date fields on one row above the buttons. On each opening,
 * onOpening resets the range to run from the start of the current month up to the server's date.
 * imprimir passes both dates to arRep_TiemposEntrega::Prepare and shows the result in
 * ReportPreview.
 */
#include "reports/frmRep_TiemposEntrega.h"

#include "core/BusyCursor.h"
#include "core/DbRoutines.h"
#include "documents/arRep_TiemposEntrega.h"
#include "widgets/ControlNames.h"
#include "widgets/DateBox.h"
#include "widgets/ReportPreview.h"
#include "widgets/WindowParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

frmRep_TiemposEntrega::frmRep_TiemposEntrega(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmRep_TiemposEntrega"));
    setWindowTitle(QStringLiteral("Tiempos de Entrega"));

    fInicial = CreateDateBox(this, QStringLiteral("fInicial"));
    fFinal = CreateDateBox(this, QStringLiteral("fFinal"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* range = new QHBoxLayout;
    range->setSpacing(10);
    range->addWidget(Caption(this, QStringLiteral("FECHA INICIAL:"), fInicial));
    // Stretch factor 1 on both date fields splits the spare width evenly between them, while the
    // captions keep their natural size.
    range->addWidget(fInicial, 1);
    range->addSpacing(10);
    range->addWidget(Caption(this, QStringLiteral("FECHA FINAL:"), fFinal));
    range->addWidget(fFinal, 1);

    QHBoxLayout* buttons = ButtonRow({}, {cImprimir, cSalida});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);
    layout->addLayout(range);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(480, 140);

    connect(cImprimir, &QPushButton::clicked, this, &frmRep_TiemposEntrega::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmRep_TiemposEntrega& frmRep_TiemposEntrega::instance() {
    return uniqueWindow<frmRep_TiemposEntrega>();
}

void frmRep_TiemposEntrega::onOpening() {
    const QDate today = ServerNow().date();
    // This is day 1 of the server date's own month and year: a server day of the 17th gives the
    // 1st of that month, and on the 1st itself both fields hold the same day.
    fInicial->setDate(QDate(today.year(), today.month(), 1));
    fFinal->setDate(today);
}

void frmRep_TiemposEntrega::imprimir() {
    BusyCursor busy;
    // The range is not checked: a later initial date gives an empty report.
    ReportPreview::open(arRep_TiemposEntrega::Prepare(fInicial->date(), fFinal->date()));
}

} // namespace despachos
