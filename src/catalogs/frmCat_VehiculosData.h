#pragma once

// "Informacion General" of a vehicle: creates one or changes the one whose code the console put
// into the IdVehiculo label. A new vehicle saved offers to enter another one at once.

#include "catalogs/CatalogWindows.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace despachos {

class frmCat_VehiculosData : public CatalogData {
    Q_OBJECT

public:
    frmCat_VehiculosData();
    static frmCat_VehiculosData& instance();

    void setIdVehiculo(qint64 code);

protected:
    void prepare() override;
    void clearForm() override;
    void loadRecord() override;
    bool validar() override;
    QString saveCommand() override;
    QWidget* firstField() override;

private:
    QLabel* IdVehiculo = nullptr;
    QLineEdit* Marca = nullptr;
    QLineEdit* Modelo = nullptr;
    QLineEdit* Chasis = nullptr;
    QLineEdit* Motor = nullptr;
    QLineEdit* Capacidad = nullptr;
    QLineEdit* Peso = nullptr;
    QLineEdit* Placa = nullptr;
    QLineEdit* Propietario = nullptr;
    QCheckBox* Estado = nullptr;
    std::optional<qint64> m_idVehiculo;
};

} // namespace despachos
