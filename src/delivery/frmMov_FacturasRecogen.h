#pragma once

// "Despacho de Facturas de Recogen" (menu option "DM0"): the invoices whose customer collects the
// goods at the warehouse, with the products of the selected one. Any character key typed in the
// window (Enter and Esc included) opens the handover of the selected invoice, which stays usable
// beside it; only "Salida" or the window's close closes it.

#include "widgets/AppWindow.h"

class QPushButton;

namespace despachos {

class ReportList;

class frmMov_FacturasRecogen : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_FacturasRecogen(QWidget* parent = nullptr);

    static frmMov_FacturasRecogen& instance();

    // Both lists, afresh from the database.
    void listar();

protected:
    void onActivated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cargarProductos(int row);
    void entregar();

    ReportList* lvData = nullptr;
    ReportList* lvProductos = nullptr;
    QPushButton* cSalida = nullptr;
};

} // namespace despachos
