/*
 * A window that asks for a report type and a date range and opens the preview of the report built
 * from them. The constructor builds the controls and lays them out in a grid above the buttons.
 * onOpening resets the controls each time the window opens. imprimir passes the chosen type text
 * and both dates to arRep_FacturasRecogen2::Prepare and shows the result in ReportPreview.
 */
#include "reports/frmRep_FacturasRecogen.h"

#include "core/BusyCursor.h"
#include "core/DbRoutines.h"
#include "documents/arRep_FacturasRecogen2.h"
#include "widgets/ControlNames.h"
#include "widgets/DateBox.h"
#include "widgets/DropDown.h"
#include "widgets/ReportPreview.h"
#include "widgets/WindowParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

frmRep_FacturasRecogen::frmRep_FacturasRecogen(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmRep_FacturasRecogen"));
    setWindowTitle(QStringLiteral("Reporte de Facturas de Recogen"));

    cbTipo = new DropDown(this);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    // The entries come from the report class itself, so the text later passed to Prepare is one of
    // the names it lists.
    cbTipo->addItems(arRep_FacturasRecogen2::Types());
    fInicial = CreateDateBox(this, QStringLiteral("fInicial"));
    fFinal = CreateDateBox(this, QStringLiteral("fFinal"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(Caption(this, QStringLiteral("TIPO DE REPORTE:"), cbTipo), 0, 0);
    // The type list spans the three columns to its right, which is the width of both date fields
    // and the caption between them.
    fields->addWidget(cbTipo, 0, 1, 1, 3);
    fields->addWidget(Caption(this, QStringLiteral("FECHA INICIAL:"), fInicial), 1, 0);
    fields->addWidget(fInicial, 1, 1);
    fields->addWidget(Caption(this, QStringLiteral("FECHA FINAL:"), fFinal), 1, 2);
    fields->addWidget(fFinal, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    QHBoxLayout* buttons = ButtonRow({}, {cImprimir, cSalida});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);
    layout->addLayout(fields);
    // The stretch keeps the fields at the top and the buttons at the bottom when the window is
    // made taller.
    layout->addStretch();
    layout->addLayout(buttons);
    resize(560, 170);

    connect(cImprimir, &QPushButton::clicked, this, &frmRep_FacturasRecogen::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmRep_FacturasRecogen& frmRep_FacturasRecogen::instance() {
    return uniqueWindow<frmRep_FacturasRecogen>();
}

void frmRep_FacturasRecogen::onOpening() {
    // Index 0 is the first entry of arRep_FacturasRecogen2::Types(); the date is the server's,
    // through ServerNow, not the local clock.
    cbTipo->setCurrentIndex(0);
    const QDate today = ServerNow().date();
    fInicial->setDate(today);
    fFinal->setDate(today);
}

void frmRep_FacturasRecogen::imprimir() {
    // The busy cursor lasts for all of imprimir, covering both the preparation of the report and
    // the opening of its preview.
    BusyCursor busy;
    // The range is not checked: a later initial date gives an empty report.
    ReportPreview::open(
        arRep_FacturasRecogen2::Prepare(cbTipo->currentText(), fInicial->date(), fFinal->date()));
}

} // namespace despachos
