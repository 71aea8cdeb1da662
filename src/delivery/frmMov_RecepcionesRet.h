#pragma once

// "Retorno de Despacho": marks one invoice of a trip as not delivered, with a return reason and
// remarks; the invoice goes back to be dispatched again, and there is no way back. Opened by the
// route liquidation window, disabled meanwhile, which hands over the trip and the invoice:
//
//     giveBack.setInvoice(trip, serie, numero, cliente);
//     openChild(&giveBack);
//
// Nothing is recorded unless "Grabar" runs and the user confirms.

#include "widgets/AppWindow.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace despachos {

class DropDown;

class frmMov_RecepcionesRet : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_RecepcionesRet(QWidget* parent = nullptr);

    static frmMov_RecepcionesRet& instance();

    // The trip and the invoice, shown in the labels and kept for the call.
    void setInvoice(qint64 trip, const QString& serie, qint64 numero, const QString& cliente);

protected:
    void onOpening() override;

private:
    void grabar();

    QLabel* Serie = nullptr;
    QLabel* Numero = nullptr;
    QLabel* Cliente = nullptr;
    DropDown* idMotivoRetorno = nullptr;
    QPlainTextEdit* Observaciones = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;
    qint64 m_trip = 0;
    qint64 m_numero = 0;
};

} // namespace despachos
