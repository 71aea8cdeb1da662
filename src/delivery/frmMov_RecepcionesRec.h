#pragma once

// "Recepcion de Documentos": confirms one invoice of a trip delivered, with who received it and
// the delivery notes. Opened (and refilled while open) by the route liquidation window from its
// selected invoice, which stays usable meanwhile:
//
//     confirmation.setInvoice(trip, serie, numero, cliente, recibe, notas);
//     openChild(&confirmation, ChildMode::KeepOpenerEnabled);

#include "delivery/ReceiverForm.h"

#include <optional>

class QPushButton;

namespace despachos {

class frmMov_RecepcionesRec : public ReceiverForm {
    Q_OBJECT

public:
    explicit frmMov_RecepcionesRec(QWidget* parent = nullptr);

    static frmMov_RecepcionesRec& instance();

    // The invoice on `trip` (where a confirmation whose answer was lost is read back, Settlement.h).
    void setInvoice(std::optional<qint64> trip, const QString& serie, qint64 numero, const QString& cliente,
                    const QString& recibe, const QString& notas);

protected:
    void onOpening() override;

private:
    void grabar();

    QPushButton* btActualizar = nullptr;
    std::optional<qint64> m_trip;
};

} // namespace despachos
