#pragma once

// "Catalogo de Rutas": searches the routes, showing who created and changed each one and when,
// afresh each time it becomes active; opens frmCat_RutasData to create or change one.

#include "catalogs/CatalogWindows.h"

namespace despachos {

class frmCat_RutasCon : public CatalogListConsole {
    Q_OBJECT

public:
    frmCat_RutasCon();
    static frmCat_RutasCon& instance();

    // Lists the routes the search box's text finds.
    void listar();

protected:
    void onActivated() override { listar(); }
    CatalogData& dataWindow() override;
    void handOver(qint64 code) override;

private:
    QLineEdit* Consulta = nullptr;
    QPushButton* cDirecciones = nullptr;
};

} // namespace despachos
