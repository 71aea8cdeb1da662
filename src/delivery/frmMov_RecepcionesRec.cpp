/*
 * Confirms one invoice of a trip delivered. setInvoice copies the labels, receiver and notes from
 * the liquidation list and keeps the trip. grabar requires notes, then sends ConfirmDelivery
 * through Settle, whose read-back checks the trip's liquidation when the command's answer was
 * lost. The window closes only when Settle reports success.
 */
#include "delivery/frmMov_RecepcionesRec.h"

#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "core/UiSeam.h"
#include "delivery/Settlement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace despachos {

frmMov_RecepcionesRec::frmMov_RecepcionesRec(QWidget* parent)
    : ReceiverForm(parent, QStringLiteral("frmMov_RecepcionesRec"), QStringLiteral("Recepcion de Documentos"),
                   QStringLiteral(" Recepcion de Documentos"), QStringLiteral("btActualizar"),
                   QStringLiteral("Grabar")) {
    btActualizar = action();
    connect(btActualizar, &QPushButton::clicked, this, &frmMov_RecepcionesRec::grabar);
}

frmMov_RecepcionesRec& frmMov_RecepcionesRec::instance() {
    return uniqueWindow<frmMov_RecepcionesRec>();
}

void frmMov_RecepcionesRec::setInvoice(std::optional<qint64> trip, const QString& serie, qint64 numero,
                                       const QString& cliente, const QString& recibe, const QString& notas) {
    m_trip = trip;
    showInvoice(serie, numero, cliente);
    Recibe->setText(recibe);
    Notas->setPlainText(notas);
}

void frmMov_RecepcionesRec::onOpening() {
    // Fields are not cleared here: they hold what setInvoice copied from the list.
    Recibe->setFocus(Qt::OtherFocusReason);
}

void frmMov_RecepcionesRec::grabar() {
    // The trimmed notes need more than five characters; "OK" is refused.
    if (Notas->toPlainText().trimmed().size() <= 5) {
        ui().message(QStringLiteral("DEBE LLENAR LA INFORMACION NECESARIA EN NOTAS"), QStringLiteral("ERROR"),
                     MessageIcon::Information, MessageButtons::Ok);
        Notas->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A delivery the database refused stays on screen with what was typed; one whose answer was
    // lost is read back from the trip's liquidation.
    const QString serie = Serie->text();
    // The values are copied so the read-back compares exactly what was sent, even if a refill
    // changes the fields meanwhile.
    const qint64 numero = invoiceNumber();
    const QString recibe = Recibe->text();
    const QString notas = Notas->toPlainText();
    const std::optional<qint64> trip = m_trip;
    if (!Settle(DespachosCalls::ConfirmDelivery(serie, numero, recibe, notas, runContext().UserCode),
                [&]() -> std::optional<bool> {
                    // Without a trip the outcome is reported as unknown (nullopt).
                    return trip ? DeliveryRecorded(*trip, serie, numero, recibe, notas) : std::nullopt;
                }))
        return;
    close();
}

} // namespace despachos
