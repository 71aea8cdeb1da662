#pragma once

// "Pilotos - Datos Generales": creates a driver or changes the one whose code the console put
// into the IdPiloto label. A new driver saved offers to add another one at once.

#include "catalogs/CatalogWindows.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace despachos {

class DropDown;
class MaskedDateBox;

class frmCat_PilotosData : public CatalogData {
    Q_OBJECT

public:
    frmCat_PilotosData();
    static frmCat_PilotosData& instance();

    void setIdPiloto(qint64 code);

protected:
    void prepare() override;
    void clearForm() override;
    void loadRecord() override;
    bool validar() override;
    QString saveCommand() override;
    QWidget* firstField() override;

private:
    // A date box that does not hold a valid date: "Ingrese una fecha válida" and the focus stays.
    static bool checkDate(MaskedDateBox* box);

    QLabel* IdPiloto = nullptr;
    QLineEdit* Nombre = nullptr;
    QLineEdit* Direccion = nullptr;
    QLineEdit* Telefonos = nullptr;
    QLineEdit* Identificacion = nullptr;
    MaskedDateBox* Nacimiento = nullptr;
    QLineEdit* Licencia = nullptr;
    MaskedDateBox* Vencimiento = nullptr;
    QCheckBox* Estado = nullptr;
    DropDown* Cxc_Transaccion = nullptr;
    std::optional<qint64> m_idPiloto;
};

} // namespace despachos
