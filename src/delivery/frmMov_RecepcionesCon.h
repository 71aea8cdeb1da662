#pragma once

// "Recepción de Documentos de Despachos" (menu option "DM2"): the trips of a distribution centre
// that have come back and wait for their reception. Enter or "Recibir" opens the selected trip in
// the route liquidation window; "Imprimir" closes the trip's reception and prints it.

#include "widgets/CentreTripsConsole.h"

class QPushButton;

namespace despachos {

class frmMov_RecepcionesCon : public CentreTripsConsole {
    Q_OBJECT

public:
    explicit frmMov_RecepcionesCon(QWidget* parent = nullptr);

    // The program's one reception console, created on first use.
    static frmMov_RecepcionesCon& instance();

protected:
    QString tripsCall(qint64 idCD) const override;
    void openTrip(qint64 numero) override;

private:
    void imprimir();

    QPushButton* cModificar = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;
};

} // namespace despachos
