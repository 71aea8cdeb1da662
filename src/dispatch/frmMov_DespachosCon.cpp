#include "dispatch/frmMov_DespachosCon.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/UiSeam.h"
#include "dispatch/DispatchPrinting.h"
#include "dispatch/frmMov_DespachosData.h"
#include "dispatch/frmMov_DespachosNew.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QPushButton>

namespace despachos {

frmMov_DespachosCon::frmMov_DespachosCon(QWidget* parent)
    : CentreTripsConsole(parent, QStringLiteral("frmMov_DespachosCon"),
                         QStringLiteral("Generación e Impresión de Despachos"),
                         QStringLiteral(" Generación e Impresión de Despachos"),
                         {{QStringLiteral("Numero"), QStringLiteral("NUMERO"), 70},
                          {QStringLiteral("Fecha"), QStringLiteral("FECHA"), 95, true},
                          {QStringLiteral("Piloto"), QStringLiteral("PILOTO"), 200},
                          {QStringLiteral("Vehiculo"), QStringLiteral("VEHICULO"), 170},
                          {QStringLiteral("Ruta"), QStringLiteral("RUTA"), 150},
                          {QStringLiteral("Descripcion"), QStringLiteral("DESCRIPCION")}}) {
    cNuevo = CommandButton(this, QStringLiteral("cNuevo"), QStringLiteral("Nuevo"));
    cModificar = CommandButton(this, QStringLiteral("cModificar"), QStringLiteral("Modificar"));
    cEliminar = CommandButton(this, QStringLiteral("cEliminar"), QStringLiteral("Eliminar"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));
    addButtons(ButtonRow({cNuevo, cModificar, cEliminar, cImprimir}, {cSalida}));
    resize(900, 520);

    connect(cNuevo, &QPushButton::clicked, this, &frmMov_DespachosCon::nuevo);
    connect(cModificar, &QPushButton::clicked, this, [this] {
        if (const std::optional<qint64> trip = selectedTrip())
            openTrip(*trip);
    });
    connect(cEliminar, &QPushButton::clicked, this, &frmMov_DespachosCon::eliminar);
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_DespachosCon::Imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_DespachosCon& frmMov_DespachosCon::instance() {
    return uniqueWindow<frmMov_DespachosCon>();
}

QString frmMov_DespachosCon::tripsCall(qint64 idCD) const {
    return DespachosCalls::TripsToPrepare(idCD);
}

void frmMov_DespachosCon::nuevo() {
    openChild(&frmMov_DespachosNew::instance());
}

void frmMov_DespachosCon::openTrip(qint64 numero) {
    frmMov_DespachosData& contents = frmMov_DespachosData::instance();
    contents.setNumero(numero);
    openChild(&contents);
}

void frmMov_DespachosCon::eliminar() {
    const std::optional<qint64> numero = selectedTrip();
    if (!numero)
        return;
    if (ui().message(QStringLiteral("Desea eliminar el despacho seleccionado"), QStringLiteral("Eliminar?"),
                     MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    ExecCommand(DespachosCalls::DeleteTrip(*numero));
    listar();
}

void frmMov_DespachosCon::Imprimir() {
    if (const std::optional<qint64> trip = selectedTrip())
        PrintTrip(this, *trip);
}

} // namespace despachos
