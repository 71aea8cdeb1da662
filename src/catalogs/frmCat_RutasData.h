#pragma once

// "Informacion General" of a route: creates one or changes the one whose code the console put
// into the window's Tag. Plain: no key rules, no audit panel, closes after every save.

#include "catalogs/CatalogWindows.h"

class QLineEdit;
class QPlainTextEdit;

namespace despachos {

class frmCat_RutasData : public CatalogData {
    Q_OBJECT

public:
    frmCat_RutasData();
    static frmCat_RutasData& instance();

protected:
    void clearForm() override;
    void loadRecord() override;
    bool validar() override;
    QString saveCommand() override;
    QWidget* firstField() override;

private:
    QLineEdit* Ruta = nullptr;
    QPlainTextEdit* Detalle = nullptr;
};

} // namespace despachos
