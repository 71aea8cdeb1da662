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

    // The trip goes into the window's Tag, the invoice into its labels.
    void setInvoice(const QString& trip, const QString& serie, const QString& numero, const QString& cliente);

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
};

} // namespace despachos
