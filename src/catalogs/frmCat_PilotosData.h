#pragma once

// "Pilotos - Datos Generales": creates a driver or changes the one whose code the console handed
// over. A new driver saved offers to add another one at once.

#include "catalogs/CatalogEditor.h"

namespace despachos {

class frmCat_PilotosData : public CatalogEditor {
    Q_OBJECT

public:
    frmCat_PilotosData();
    static frmCat_PilotosData& instance();
};

} // namespace despachos
