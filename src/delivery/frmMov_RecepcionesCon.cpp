#include "delivery/frmMov_RecepcionesCon.h"

#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "delivery/ReceptionPrinting.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "widgets/DropDown.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"
#include "widgets/WindowParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

frmMov_RecepcionesCon::frmMov_RecepcionesCon(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_RecepcionesCon"));
    setWindowTitle(QStringLiteral("Recepción de Documentos de Despachos"));

    QLabel* banner = Banner(this, QStringLiteral("  Recepcion de Documentos de Despachos"));

    idCD = new DropDown(this);
    idCD->setObjectName(QStringLiteral("idCD"));
    idCD->setMinimumWidth(260);
    auto* centre = new QHBoxLayout;
    centre->addWidget(new QLabel(QStringLiteral(" CD:"), this));
    centre->addWidget(idCD);
    centre->addStretch();

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setColumns({QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Piloto"),
                        QStringLiteral("Vehiculo"), QStringLiteral("Descripcion")});
    lvData->header()->resizeSection(0, 70);
    lvData->header()->resizeSection(1, 95);
    lvData->header()->resizeSection(2, 220);
    lvData->header()->resizeSection(3, 200);

    cModificar = CommandButton(this, QStringLiteral("cModificar"), QStringLiteral("Recibir"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(banner);
    layout->addLayout(centre);
    layout->addWidget(lvData, 1);
    layout->addLayout(ButtonRow({cModificar, cImprimir}, {cSalida}));
    resize(860, 500);
    setTabOrder(idCD, lvData);

    connect(idCD, &QComboBox::activated, this, [this] {
        SetTag(idCD, idCD->currentKey());
        listar();
    });
    connect(lvData, &ReportList::rowActivated, this, [this] { recibir(); });
    onKey(lvData, Qt::Key_Escape, [this] { close(); });
    connect(cModificar, &QPushButton::clicked, this, &frmMov_RecepcionesCon::recibir);
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_RecepcionesCon::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_RecepcionesCon& frmMov_RecepcionesCon::instance() {
    return uniqueWindow<frmMov_RecepcionesCon>();
}

void frmMov_RecepcionesCon::onOpening() {
    FillList(idCD, QStringLiteral("CentroDespacho"), QStringLiteral("idCD"), DespachosCDCalls::CentreList(),
             true, QStringLiteral("N"), QString());
}

void frmMov_RecepcionesCon::onActivated() {
    listar();
    lvData->setFocus(Qt::OtherFocusReason);
}

void frmMov_RecepcionesCon::listar() {
    const QString selected = selectedTrip();
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(DespachosCalls::TripsForReception(qint64(TagNumber(idCD))));
    lvData->clearRows();
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        const int row =
            lvData->addRow({rows.text(QStringLiteral("NUMERO")),
                            Format(rows.value(QStringLiteral("FECHA")), QStringLiteral("dd-MMM-yyyy")),
                            rows.text(QStringLiteral("PILOTO")), rows.text(QStringLiteral("VEHICULO")),
                            rows.text(QStringLiteral("DESCRIPCION"))});
        if (!selected.isEmpty() && lvData->rowText(row) == selected)
            lvData->selectRow(row);
    }
}

QString frmMov_RecepcionesCon::selectedTrip() const {
    const int row = lvData->currentRow();
    return row < 0 ? QString() : lvData->rowText(row);
}

void frmMov_RecepcionesCon::recibir() {
    if (lvData->rowCount() == 0 || selectedTrip().isEmpty())
        return;
    frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
    liquidation.setNumero(selectedTrip());
    openChild(&liquidation);
}

void frmMov_RecepcionesCon::imprimir() {
    if (lvData->rowCount() == 0 || selectedTrip().isEmpty())
        return;
    PrintReception(this, selectedTrip());
}

} // namespace despachos
