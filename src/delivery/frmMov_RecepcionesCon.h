#pragma once

// "Recepción de Documentos de Despachos" (menu option "DM2"): the trips of a distribution centre
// that have come back and wait for their reception. Enter or "Recibir" opens the selected trip in
// the route liquidation window; "Imprimir" closes the trip's reception and prints it.

#include "widgets/Console.h"

namespace despachos {

class frmMov_RecepcionesCon : public Console {
    Q_OBJECT

public:
    frmMov_RecepcionesCon();

    // The program's one reception console, created on first use.
    static frmMov_RecepcionesCon& instance();

private:
    void recibir();
    void imprimir();
};

} // namespace despachos
