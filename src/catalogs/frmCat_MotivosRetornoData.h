#pragma once

// "Motivos de Retorno": creates a return reason or changes the one whose code the console put
// into its idMotivoRetorno label. A saved reason refreshes the console's grid.

#include "catalogs/CatalogWindows.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace despachos {

class frmCat_MotivosRetornoData : public CatalogData {
    Q_OBJECT

public:
    explicit frmCat_MotivosRetornoData();
    static frmCat_MotivosRetornoData& instance();

    void setIdMotivoRetorno(const QString& code);

protected:
    void clearForm() override;
    void loadRecord() override;
    bool validar() override;
    QString saveCommand() override;
    void afterSave() override;
    QWidget* firstField() override;

private:
    QLabel* idMotivoRetorno = nullptr;
    QLineEdit* MotivoRetorno = nullptr;
    QCheckBox* Estado = nullptr;
};

} // namespace despachos
