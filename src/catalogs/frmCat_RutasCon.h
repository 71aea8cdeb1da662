#pragma once

// "Catalogo de Rutas": searches the routes, showing who created and changed each one and when,
// afresh each time it becomes active; opens frmCat_RutasData to create or change one.

#include "catalogs/CatalogWindows.h"

class QLineEdit;

namespace despachos {

class frmCat_RutasCon : public CatalogConsole {
    Q_OBJECT

public:
    frmCat_RutasCon();
    static frmCat_RutasCon& instance();

private:
    QLineEdit* Consulta = nullptr;
};

} // namespace despachos
