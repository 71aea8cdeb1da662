#pragma once

// "Generación e Impresión de Despachos" (menu option "DM1"): the trips of a distribution centre
// that are being prepared. From here a trip is created (the header editor), opened to work on
// its invoices (the contents window), deleted, or printed: printing marks the trip printed,
// after which it can no longer be modified, and shows its dispatch sheet.

#include "widgets/Console.h"

namespace despachos {

class frmMov_DespachosCon : public Console {
    Q_OBJECT

public:
    frmMov_DespachosCon();

    // The program's one dispatch console, created on first use.
    static frmMov_DespachosCon& instance();

    // Asks, marks the selected trip printed and shows its dispatch sheet; the console waits,
    // disabled, until the sheet is closed.
    void Imprimir();

private:
    void nuevo();
    void modificar();
    void eliminar();
};

} // namespace despachos
