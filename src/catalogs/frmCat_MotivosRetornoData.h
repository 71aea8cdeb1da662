#pragma once

// "Motivos de Retorno": creates a return reason or changes the one whose code the console handed
// over. A saved reason refreshes the console's grid.

#include "catalogs/CatalogEditor.h"

namespace despachos {

class frmCat_MotivosRetornoData : public CatalogEditor {
    Q_OBJECT

public:
    frmCat_MotivosRetornoData();
    static frmCat_MotivosRetornoData& instance();

protected:
    void afterSave() override;
};

} // namespace despachos
