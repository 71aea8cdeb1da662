#pragma once

// "Despachos" (route liquidation): one trip that has come back, with its header and the invoices
// on it as recorded so far. Enter confirms the selected invoice delivered (the confirmation
// window, which this window refills while it is open), Delete sends it back with a reason (the
// return window; needs permission "DO0"), "Imprimir" closes the reception and prints it.
//
// The reception console hands the trip number over first; every call carries it:
//
//     frmMov_RecepcionesData& liquidation = frmMov_RecepcionesData::instance();
//     liquidation.setNumero(trip);
//     openChild(&liquidation);

#include "widgets/AppWindow.h"

#include <optional>

class QLabel;
class QPushButton;

namespace despachos {

class ReportList;

class frmMov_RecepcionesData : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_RecepcionesData(QWidget* parent = nullptr);

    static frmMov_RecepcionesData& instance();

    // The trip as its `Numero` label shows it.
    QString numero() const;
    void setNumero(std::optional<qint64> numero);

    // The invoice list, afresh from the database.
    void getDespachosDet();

protected:
    void onActivated() override;

private:
    void leerEncabezado();
    void recibir();
    void regresar();
    void imprimir();

    QLabel* Numero = nullptr;
    QLabel* Fecha = nullptr;
    QLabel* Piloto = nullptr;
    QLabel* Vehiculo = nullptr;
    QLabel* Descripcion = nullptr;
    ReportList* lvData = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;
    std::optional<qint64> m_trip;
};

} // namespace despachos
