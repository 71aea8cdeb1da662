#pragma once

// "Recepción de Documentos de Despachos" (menu option "DM2"): the trips of a distribution centre
// that have come back and wait for their reception. Enter or "Recibir" opens the selected trip in
// the route liquidation window; "Imprimir" closes the trip's reception and prints it.

#include "widgets/AppWindow.h"

class QPushButton;

namespace despachos {

class DropDown;
class ReportList;

class frmMov_RecepcionesCon : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_RecepcionesCon(QWidget* parent = nullptr);

    // The program's one reception console, created on first use.
    static frmMov_RecepcionesCon& instance();

    // The trips of the chosen centre (centre 0 while none is chosen), afresh from the database.
    void listar();

protected:
    void onOpening() override;
    void onActivated() override;

private:
    void recibir();
    void imprimir();
    QString selectedTrip() const;

    DropDown* idCD = nullptr;
    ReportList* lvData = nullptr;
    QPushButton* cModificar = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;
};

} // namespace despachos
