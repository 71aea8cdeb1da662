#pragma once

// "Centros de Despacho": the distribution centres in a grid; "Nuevo" and "Modificar" open
// frmCat_CDData, "Series Facturas" the invoice series of the selected centre (frmCat_CDSeries).

#include "catalogs/CatalogWindows.h"

namespace despachos {

class frmCat_CDCon : public CatalogGridConsole {
    Q_OBJECT

public:
    frmCat_CDCon();
    static frmCat_CDCon& instance();

    // Reloads the centres grid.
    void getCDData();
    // Opens the series window of the selected centre.
    void series();

protected:
    void onOpening() override { getCDData(); }
    CatalogData& dataWindow() override;
    void handOver(qint64 code) override;
};

} // namespace despachos
