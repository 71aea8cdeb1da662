#pragma once

// "Centro de Despacho": creates a distribution centre or changes the one whose code the console
// handed over. A saved centre refreshes the console's grid.

#include "catalogs/CatalogEditor.h"

namespace despachos {

class frmCat_CDData : public CatalogEditor {
    Q_OBJECT

public:
    frmCat_CDData();
    static frmCat_CDData& instance();

protected:
    void afterSave() override;
};

} // namespace despachos
