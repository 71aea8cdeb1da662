#pragma once

// "Generación e Impresión de Despachos" (menu option "DM1"): the trips of a distribution centre
// that are being prepared. From here a trip is created (the header editor), opened to work on
// its invoices (the contents window), deleted, or printed: printing marks the trip printed,
// after which it can no longer be modified, and shows its dispatch sheet.

#include "widgets/AppWindow.h"

class QPushButton;

namespace despachos {

class DropDown;
class ReportList;

class frmMov_DespachosCon : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_DespachosCon(QWidget* parent = nullptr);

    // The program's one dispatch console, created on first use.
    static frmMov_DespachosCon& instance();

    // The trips of the chosen centre (centre 0 while none is chosen), afresh from the database.
    void listar();
    // Asks, marks the selected trip printed and shows its dispatch sheet; the console waits,
    // disabled, until the sheet is closed.
    void Imprimir();

protected:
    void onOpening() override;
    void onActivated() override;

private:
    void nuevo();
    void modificar();
    void eliminar();
    QString selectedTrip() const;

    DropDown* idCD = nullptr;
    ReportList* lvData = nullptr;
    QPushButton* cNuevo = nullptr;
    QPushButton* cModificar = nullptr;
    QPushButton* cEliminar = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;
};

} // namespace despachos
