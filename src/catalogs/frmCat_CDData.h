#pragma once

// "Centro de Despacho": creates a distribution centre or changes the one whose code the console
// put into the idCD label. A saved centre refreshes the console's grid.

#include "catalogs/CatalogWindows.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace despachos {

class frmCat_CDData : public CatalogData {
    Q_OBJECT

public:
    frmCat_CDData();
    static frmCat_CDData& instance();

    void setIdCD(const QString& code);

protected:
    void clearForm() override;
    void loadRecord() override;
    bool validar() override;
    QString saveCommand() override;
    void afterSave() override;
    QWidget* firstField() override;

private:
    QLabel* idCD = nullptr;
    QLineEdit* CentroDespacho = nullptr;
    QCheckBox* Estado = nullptr;
};

} // namespace despachos
