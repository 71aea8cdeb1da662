#pragma once

// "Motivos de Retorno": the reasons an invoice can come back undelivered, active and inactive,
// in a grid; "Nuevo" and "Modificar" open frmCat_MotivosRetornoData. Opened from the main menu.

#include "catalogs/CatalogWindows.h"

namespace despachos {

class frmCat_MotivosRetornoCon : public CatalogConsole {
    Q_OBJECT

public:
    frmCat_MotivosRetornoCon();
    static frmCat_MotivosRetornoCon& instance();
};

} // namespace despachos
