#pragma once

// "Motivos de Retorno": the reasons an invoice can come back undelivered, active and inactive,
// in a grid; "Nuevo" and "Modificar" open frmCat_MotivosRetornoData. Opened from the main menu.

#include "catalogs/CatalogWindows.h"

namespace despachos {

class frmCat_MotivosRetornoCon : public CatalogGridConsole {
    Q_OBJECT

public:
    explicit frmCat_MotivosRetornoCon();
    static frmCat_MotivosRetornoCon& instance();

    // Reloads the grid from the database.
    void getMotivosRData();

protected:
    void onOpening() override { getMotivosRData(); }
    CatalogData& dataWindow() override;
    void handOver(qint64 code) override;
};

} // namespace despachos
