#pragma once

// "Series: [centre]": the invoice series of the centre whose code the console put into the
// window's Tag. "Nuevo" adds one through the lookup dialog, "Eliminar" takes the selected one
// away at once; the grid is reloaded each time the window becomes active.

#include "widgets/AppWindow.h"

class QTableWidget;
class QToolBar;

namespace despachos {

class frmCat_CDSeries : public AppWindow {
    Q_OBJECT

public:
    frmCat_CDSeries();
    static frmCat_CDSeries& instance();

    // Reloads the series of the centre in the Tag.
    void getCDSeries();
    void nuevo();
    void eliminar();

protected:
    void onActivated() override { getCDSeries(); }

private:
    QToolBar* Toolbar1 = nullptr;
    QTableWidget* vsData = nullptr;
};

} // namespace despachos
