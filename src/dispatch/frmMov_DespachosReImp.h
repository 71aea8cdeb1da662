#pragma once

// "Re Impresion de Despachos" (menu option "DX0"): lists the trips of a date range and prints the
// dispatch sheet of any of them again, marking nothing. The reprint goes to paper only for users
// who hold "DI0" (the sheet itself sees to that).

#include "widgets/AppWindow.h"

class QDateEdit;
class QPushButton;

namespace despachos {

class ReportList;

class frmMov_DespachosReImp : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_DespachosReImp(QWidget* parent = nullptr);

    // The program's one reprint window, created on first use.
    static frmMov_DespachosReImp& instance();

    // "Filtrar": the trips of the range, in the order the database gives them.
    void filtrar();
    // "Imprimir": the sheet of the selected trip, as a reprint; nothing without a selected trip.
    void imprimir();

protected:
    // Each opening starts on today's range with an empty list.
    void onOpening() override;

private:
    QDateEdit* fDel = nullptr;
    QDateEdit* fAl = nullptr;
    QPushButton* cFiltrar = nullptr;
    ReportList* lvData = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;
};

} // namespace despachos
