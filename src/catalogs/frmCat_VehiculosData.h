#pragma once

// "Informacion General" of a vehicle: creates one or changes the one whose code the console
// handed over. A new vehicle saved offers to enter another one at once.

#include "catalogs/CatalogEditor.h"

namespace despachos {

class frmCat_VehiculosData : public CatalogEditor {
    Q_OBJECT

public:
    frmCat_VehiculosData();
    static frmCat_VehiculosData& instance();
};

} // namespace despachos
