#include "delivery/frmMov_RecepcionesRec.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "core/UiSeam.h"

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

void frmMov_RecepcionesRec::setInvoice(const QString& serie, qint64 numero, const QString& cliente,
                                       const QString& recibe, const QString& notas) {
    showInvoice(serie, numero, cliente);
    Recibe->setText(recibe);
    Notas->setPlainText(notas);
}

void frmMov_RecepcionesRec::onOpening() {
    Recibe->setFocus(Qt::OtherFocusReason);
}

void frmMov_RecepcionesRec::grabar() {
    if (Notas->toPlainText().trimmed().size() <= 5) {
        ui().message(QStringLiteral("DEBE LLENAR LA INFORMACION NECESARIA EN NOTAS"), QStringLiteral("ERROR"),
                     MessageIcon::Information, MessageButtons::Ok);
        Notas->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A delivery the database refused stays on screen with what was typed.
    if (!ExecCommand(DespachosCalls::ConfirmDelivery(Serie->text(), invoiceNumber(), Recibe->text(),
                                                     Notas->toPlainText(), runContext().UserCode)))
        return;
    close();
}

} // namespace despachos
