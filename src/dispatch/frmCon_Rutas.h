#pragma once

// "Listado de Rutas": lists the delivery routes and assigns the chosen one to every invoice
// marked in the grid of the window that opened it (the invoice assignment, an
// InvoiceMarksSource), which reloads afterwards. It is opened as that window's child:
//
//     openChild(&frmCon_Rutas::instance());

#include "widgets/AppWindow.h"

class QPushButton;

namespace despachos {

class ReportList;

class frmCon_Rutas : public AppWindow {
    Q_OBJECT

public:
    explicit frmCon_Rutas(QWidget* parent = nullptr);

    // The program's one route window, created on first use.
    static frmCon_Rutas& instance();

protected:
    void onOpening() override;

private:
    // The routes, afresh on each opening; the first one is selected.
    void cargar();
    // "Grabar": the selected route for every marked invoice, then the opener reloads and this
    // window closes.
    void grabar();

    ReportList* lvData = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;
};

} // namespace despachos
