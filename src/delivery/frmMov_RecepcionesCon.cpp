#include "delivery/frmMov_RecepcionesCon.h"

#include "core/DespachosCalls.h"
#include "delivery/ReceptionPrinting.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "widgets/WindowParts.h"

#include <QPushButton>

namespace despachos {

frmMov_RecepcionesCon::frmMov_RecepcionesCon(QWidget* parent)
    : CentreTripsConsole(parent, QStringLiteral("frmMov_RecepcionesCon"),
                         QStringLiteral("Recepción de Documentos de Despachos"),
                         QStringLiteral("  Recepcion de Documentos de Despachos"),
                         {{QStringLiteral("Numero"), QStringLiteral("NUMERO"), 70},
                          {QStringLiteral("Fecha"), QStringLiteral("FECHA"), 95, true},
                          {QStringLiteral("Piloto"), QStringLiteral("PILOTO"), 220},
                          {QStringLiteral("Vehiculo"), QStringLiteral("VEHICULO"), 200},
                          {QStringLiteral("Descripcion"), QStringLiteral("DESCRIPCION")}}) {
    cModificar = CommandButton(this, QStringLiteral("cModificar"), QStringLiteral("Recibir"));
    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));
    addButtons(ButtonRow({cModificar, cImprimir}, {cSalida}));
    resize(860, 500);

    connect(cModificar, &QPushButton::clicked, this, [this] {
        if (const std::optional<qint64> trip = selectedTrip())
            openTrip(*trip);
    });
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_RecepcionesCon::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_RecepcionesCon& frmMov_RecepcionesCon::instance() {
    return uniqueWindow<frmMov_RecepcionesCon>();
}

QString frmMov_RecepcionesCon::tripsCall(qint64 idCD) const {
    return DespachosCalls::TripsForReception(idCD);
}

void frmMov_RecepcionesCon::openTrip(qint64 numero) {
    frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
    liquidation.setNumero(numero);
    openChild(&liquidation);
}

void frmMov_RecepcionesCon::imprimir() {
    if (const std::optional<qint64> trip = selectedTrip())
        PrintReception(this, *trip);
}

} // namespace despachos
