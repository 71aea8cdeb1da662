#pragma once

// "Puntaje de Despachos": the statistics view of the main menu (option "DR2"). It offers a
// period and its buttons; dispatch scoring is not settled yet, so none of them does anything.

#include "widgets/AppWindow.h"

class QDateEdit;
class QPushButton;
class QToolButton;

namespace despachos {

class frmRep_Estadistica : public AppWindow {
    Q_OBJECT

public:
    explicit frmRep_Estadistica(QWidget* parent = nullptr);

    // The program's one statistics view, created on first use.
    static frmRep_Estadistica& instance();

private:
    QDateEdit* De = nullptr;
    QDateEdit* A = nullptr;
    QPushButton* Cubo = nullptr;
    QToolButton* Exportar = nullptr;
    QPushButton* PrintPreviewButton = nullptr;
};

} // namespace despachos
