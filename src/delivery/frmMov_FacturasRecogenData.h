#pragma once

// "Entrega de Productos": who collects a pickup invoice's goods, with notes. "Imprimir" records
// the handover and prints the handover sheet the collector signs; when the sheet's preview closes
// the window closes and gives the pickup window back. Filled (and refilled while open) by the
// pickup window, which stays usable meanwhile:
//
//     handover.setInvoice(serie, numero, cliente);
//     openChild(&handover, ChildMode::KeepOpenerEnabled);

#include "delivery/ReceiverForm.h"

class QPushButton;

namespace despachos {

class frmMov_FacturasRecogenData : public ReceiverForm {
    Q_OBJECT

public:
    explicit frmMov_FacturasRecogenData(QWidget* parent = nullptr);

    static frmMov_FacturasRecogenData& instance();

    // The labels only: what was typed stays.
    void setInvoice(const QString& serie, qint64 numero, const QString& cliente);

protected:
    void onOpening() override;

private:
    void imprimir();

    QPushButton* cImprimir = nullptr;
};

} // namespace despachos
