#pragma once

// The base of the forms that record who received an invoice (a delivery confirmed, goods handed
// to the customer who collects them): a banner, the invoice's series, number and customer, the
// boxes "Recibe:" and "Notas:" (typed in capitals), and the window's action button beside
// "Salida". Enter and Esc move through the form; the window connects its action:
//
//     frmMov_RecepcionesRec::frmMov_RecepcionesRec(QWidget* parent)
//         : ReceiverForm(parent, "frmMov_RecepcionesRec", title, banner, "btActualizar", "Grabar") {
//         connect(action(), &QPushButton::clicked, this, &frmMov_RecepcionesRec::grabar);
//     }

#include "widgets/AppWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace despachos {

class ReceiverForm : public AppWindow {
    Q_OBJECT

protected:
    ReceiverForm(QWidget* parent, const QString& name, const QString& title, const QString& banner,
                 const QString& actionName, const QString& actionCaption);

    QPushButton* action() const { return m_action; }

    // The invoice in the labels; its number is kept as handed over, for the calls.
    void showInvoice(const QString& serie, qint64 numero, const QString& cliente);
    qint64 invoiceNumber() const { return m_numero; }

    QLabel* Serie = nullptr;
    QLabel* Numero = nullptr;
    QLabel* Cliente = nullptr;
    QLineEdit* Recibe = nullptr;
    QPlainTextEdit* Notas = nullptr;
    QPushButton* cSalida = nullptr;

private:
    QPushButton* m_action = nullptr;
    qint64 m_numero = 0;
};

} // namespace despachos
