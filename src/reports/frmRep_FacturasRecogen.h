#pragma once

// "Reporte de Facturas de Recogen" (menu option "DR0"): prints the delivery status report of a
// type and a range of dates. The window stays usable while the report is shown.

#include "widgets/AppWindow.h"

class QComboBox;
class QDateEdit;
class QPushButton;

namespace despachos {

class frmRep_FacturasRecogen : public AppWindow {
    Q_OBJECT

public:
    explicit frmRep_FacturasRecogen(QWidget* parent = nullptr);

    // The program's one delivery status report window, created on first use.
    static frmRep_FacturasRecogen& instance();

    // "Imprimir": the report of the chosen type and range.
    void imprimir();

protected:
    // Each opening starts on the first type and today's date in both pickers.
    void onOpening() override;

private:
    QComboBox* cbTipo = nullptr;
    QDateEdit* fInicial = nullptr;
    QDateEdit* fFinal = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;
};

} // namespace despachos
