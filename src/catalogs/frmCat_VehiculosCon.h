#pragma once

// "Vehiculos": lists the vehicles, afresh each time it becomes active, and opens
// frmCat_VehiculosData to create or change one. Opened from the main menu.

#include "catalogs/CatalogWindows.h"

namespace despachos {

class frmCat_VehiculosCon : public CatalogConsole {
    Q_OBJECT

public:
    frmCat_VehiculosCon();
    static frmCat_VehiculosCon& instance();
};

} // namespace despachos
