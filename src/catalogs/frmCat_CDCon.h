#pragma once

// "Centros de Despacho": the distribution centres in a grid; "Nuevo" and "Modificar" open
// frmCat_CDData, "Series Facturas" the invoice series of the selected centre (frmCat_CDSeries).

#include "catalogs/CatalogWindows.h"

namespace despachos {

class frmCat_CDCon : public CatalogConsole {
    Q_OBJECT

public:
    frmCat_CDCon();
    static frmCat_CDCon& instance();

    // Opens the series window of the selected centre.
    void series();
};

} // namespace despachos
