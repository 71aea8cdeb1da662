#include "dispatch/frmMov_DespachosCon.h"

#include "core/BusyCursor.h"
#include "core/CatalogCalls.h"
#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/DispatchPrinting.h"
#include "dispatch/frmMov_DespachosData.h"
#include "dispatch/frmMov_DespachosNew.h"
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

namespace {} // namespace

frmMov_DespachosCon::frmMov_DespachosCon(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosCon"));
    setWindowTitle(QStringLiteral("Generación e Impresión de Despachos"));

    QLabel* banner = Banner(this, QStringLiteral(" Generación e Impresión de Despachos"));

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
                        QStringLiteral("Vehiculo"), QStringLiteral("Ruta"), QStringLiteral("Descripcion")});
    lvData->header()->resizeSection(0, 70);
    lvData->header()->resizeSection(1, 95);
    lvData->header()->resizeSection(2, 200);
    lvData->header()->resizeSection(3, 170);
    lvData->header()->resizeSection(4, 150);

    cNuevo = CommandButton(this, QStringLiteral("cNuevo"), QStringLiteral("Nuevo"));
    cModificar = CommandButton(this, QStringLiteral("cModificar"), QStringLiteral("Modificar"));
    cEliminar = CommandButton(this, QStringLiteral("cEliminar"), QStringLiteral("Eliminar"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));
    QHBoxLayout* buttons = ButtonRow({cNuevo, cModificar, cEliminar, cImprimir}, {cSalida});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(banner);
    layout->addLayout(centre);
    layout->addWidget(lvData, 1);
    layout->addLayout(buttons);
    resize(900, 520);
    setTabOrder(idCD, lvData);

    connect(idCD, &QComboBox::activated, this, [this] {
        SetTag(idCD, idCD->currentKey());
        listar();
    });
    connect(lvData, &ReportList::rowActivated, this, [this] { modificar(); });
    onKey(lvData, Qt::Key_Escape, [this] { close(); });
    connect(cNuevo, &QPushButton::clicked, this, &frmMov_DespachosCon::nuevo);
    connect(cModificar, &QPushButton::clicked, this, &frmMov_DespachosCon::modificar);
    connect(cEliminar, &QPushButton::clicked, this, &frmMov_DespachosCon::eliminar);
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_DespachosCon::Imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_DespachosCon& frmMov_DespachosCon::instance() {
    return uniqueWindow<frmMov_DespachosCon>();
}

void frmMov_DespachosCon::onOpening() {
    // Each opening starts on centre 0: nothing chosen in the selector.
    FillList(idCD, QStringLiteral("CentroDespacho"), QStringLiteral("idCD"), DespachosCDCalls::CentreList(),
             true, QStringLiteral("N"), QString());
}

void frmMov_DespachosCon::onActivated() {
    listar();
    lvData->setFocus(Qt::OtherFocusReason);
}

void frmMov_DespachosCon::listar() {
    const QString selected = selectedTrip();
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(DespachosCalls::TripsToPrepare(qint64(TagNumber(idCD))));
    lvData->clearRows();
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        const int row =
            lvData->addRow({rows.text(QStringLiteral("NUMERO")),
                            Format(rows.value(QStringLiteral("FECHA")), QStringLiteral("dd-MMM-yyyy")),
                            rows.text(QStringLiteral("PILOTO")), rows.text(QStringLiteral("VEHICULO")),
                            rows.text(QStringLiteral("RUTA")), rows.text(QStringLiteral("DESCRIPCION"))});
        // The trip the user was on stays selected when it is still listed.
        if (!selected.isEmpty() && lvData->rowText(row) == selected)
            lvData->selectRow(row);
    }
}

QString frmMov_DespachosCon::selectedTrip() const {
    const int row = lvData->currentRow();
    return row < 0 ? QString() : lvData->rowText(row);
}

void frmMov_DespachosCon::nuevo() {
    openChild(&frmMov_DespachosNew::instance());
}

void frmMov_DespachosCon::modificar() {
    if (lvData->rowCount() == 0 || selectedTrip().isEmpty())
        return;
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    contents.setNumero(selectedTrip());
    openChild(&contents);
}

void frmMov_DespachosCon::eliminar() {
    if (lvData->rowCount() == 0 || selectedTrip().isEmpty())
        return;
    if (ui().message(QStringLiteral("Desea eliminar el despacho seleccionado"), QStringLiteral("Eliminar?"),
                     MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    if (const std::optional<qint64> numero = WholeNumber(selectedTrip()))
        ExecCommand(DespachosCalls::DeleteTrip(*numero));
    listar();
}

void frmMov_DespachosCon::Imprimir() {
    if (lvData->rowCount() == 0 || selectedTrip().isEmpty())
        return;
    PrintTrip(this, selectedTrip());
}

} // namespace despachos
