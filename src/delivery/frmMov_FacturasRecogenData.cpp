/*
 * Records who collects a pickup invoice's goods and prints the sheet for the handover.
 * ReceiverForm supplies the invoice labels, the Recibe and Notas fields and the action button.
 * This class clears the fields when the window opens. imprimir checks the collector's name, runs
 * the handover command, then opens the sheet in a preview whose close re-enables and closes this
 * window.
 */
#include "delivery/frmMov_FacturasRecogenData.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "core/UiSeam.h"
#include "documents/arRep_FacturasRecogen.h"
#include "widgets/ReportPreview.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace despachos {

frmMov_FacturasRecogenData::frmMov_FacturasRecogenData(QWidget* parent)
    : ReceiverForm(parent, QStringLiteral("frmMov_FacturasRecogenData"),
                   QStringLiteral("Entrega de Productos"), QStringLiteral(" Datos del Cliente que Retira"),
                   QStringLiteral("cImprimir"), QStringLiteral("Imprimir")) {
    cImprimir = action();
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_FacturasRecogenData::imprimir);
}

frmMov_FacturasRecogenData& frmMov_FacturasRecogenData::instance() {
    return uniqueWindow<frmMov_FacturasRecogenData>();
}

void frmMov_FacturasRecogenData::setInvoice(const QString& serie, qint64 numero, const QString& cliente) {
    showInvoice(serie, numero, cliente);
}

void frmMov_FacturasRecogenData::onOpening() {
    // Typed values are cleared here, on opening, so each new handover starts blank.
    Recibe->clear();
    Notas->clear();
    Recibe->setFocus(Qt::OtherFocusReason);
}

void frmMov_FacturasRecogenData::imprimir() {
    // The trimmed name needs more than five characters: "Ana P" (5) is refused and "Ana Pe" (6) is
    // accepted.
    if (Recibe->text().trimmed().size() <= 5) {
        ui().message(QStringLiteral("INGRESE EL NOMBRE DE LA PERSONA QUE RECOGE EL PRODUCTO"),
                     QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
        Recibe->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qint64 numero = invoiceNumber();
    // A handover the database refused is neither printed nor closed: what was typed stays.
    if (!ExecCommand(DespachosCalls::HandOver(Serie->text(), numero, Recibe->text(), Notas->toPlainText(),
                                              runContext().UserCode)))
        return;
    // The QPointer becomes null if the window is destroyed before the preview closes, and the
    // callback then does nothing.
    QPointer<frmMov_FacturasRecogenData> self = this;
    ReportPreview::openFor(this, arRep_FacturasRecogen::Prepare(Serie->text(), numero), [self] {
        if (!self)
            return;
        self->setEnabled(true);
        self->close();
    });
}

} // namespace despachos
