#pragma once

// "Pilotos": searches the drivers and opens frmCat_PilotosData to create or change one. Opened
// from the main menu; the list is searched again each time the data window gives it back.

#include "catalogs/CatalogWindows.h"

namespace despachos {

class frmCat_PilotosCon : public CatalogListConsole {
    Q_OBJECT

public:
    frmCat_PilotosCon();
    static frmCat_PilotosCon& instance();

    // Lists the drivers the search box's text finds.
    void buscar();

protected:
    void onOpening() override;
    void onActivated() override { buscar(); }
    CatalogData& dataWindow() override;
    void handOver(qint64 code) override;

private:
    QLineEdit* tConsulta = nullptr;
};

} // namespace despachos
