#pragma once

// "Pilotos": searches the drivers and opens frmCat_PilotosData to create or change one. Opened
// from the main menu; the list is searched again each time the data window gives it back.

#include "catalogs/CatalogWindows.h"

class QLineEdit;

namespace despachos {

class frmCat_PilotosCon : public CatalogConsole {
    Q_OBJECT

public:
    frmCat_PilotosCon();
    static frmCat_PilotosCon& instance();

protected:
    void onOpening() override;

private:
    QLineEdit* tConsulta = nullptr;
};

} // namespace despachos
