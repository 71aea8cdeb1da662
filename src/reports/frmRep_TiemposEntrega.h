#pragma once

// "Tiempos de Entrega" (menu option "DR1"): prints the delivery times report of a range of dates;
// its preview exports the report to a spreadsheet. The window stays usable while it is shown.

#include "widgets/AppWindow.h"

class QDateEdit;
class QPushButton;

namespace despachos {

class frmRep_TiemposEntrega : public AppWindow {
    Q_OBJECT

public:
    explicit frmRep_TiemposEntrega(QWidget* parent = nullptr);

    // The program's one delivery times window, created on first use.
    static frmRep_TiemposEntrega& instance();

    // "Imprimir": the report of the range.
    void imprimir();

protected:
    // Each opening starts on the first day of the current month and today.
    void onOpening() override;

private:
    QDateEdit* fInicial = nullptr;
    QDateEdit* fFinal = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;
};

} // namespace despachos
