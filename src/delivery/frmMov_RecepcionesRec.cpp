#include "delivery/frmMov_RecepcionesRec.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace despachos {

frmMov_RecepcionesRec::frmMov_RecepcionesRec(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_RecepcionesRec"));
    setWindowTitle(QStringLiteral("Recepcion de Documentos"));

    QLabel* banner = Banner(this, QStringLiteral(" Recepcion de Documentos"));
    const InvoiceFormHead head = InvoiceHead(this);
    Serie = head.Serie;
    Numero = head.Numero;
    Cliente = head.Cliente;
    Recibe = CapitalsBox(this, QStringLiteral("Recibe"), 100);
    Notas = NotesBox(this, QStringLiteral("Notas"), true);
    AddFormRow(head.fields, QStringLiteral("Recibe:"), Recibe);
    AddFormRow(head.fields, QStringLiteral("Notas:"), Notas);

    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));
    FormLayout(this, banner, head.fields, ButtonRow({btActualizar}, {cSalida}));
    resize(560, 320);
    setTabOrder(Recibe, Notas);
    setTabOrder(Notas, btActualizar);
    setTabOrder(btActualizar, cSalida);

    installFormNavigation(this);
    connect(btActualizar, &QPushButton::clicked, this, &frmMov_RecepcionesRec::grabar);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_RecepcionesRec& frmMov_RecepcionesRec::instance() {
    return uniqueWindow<frmMov_RecepcionesRec>();
}

void frmMov_RecepcionesRec::setInvoice(const QString& serie, const QString& numero, const QString& cliente,
                                       const QString& recibe, const QString& notas) {
    Serie->setText(serie);
    Numero->setText(numero);
    Cliente->setText(cliente);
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
    const std::optional<qint64> factura = WholeNumber(Numero->text());
    if (!factura)
        return;
    // A delivery the database refused stays on screen with what was typed.
    if (!ExecCommand(DespachosCalls::ConfirmDelivery(Serie->text(), *factura, Recibe->text(),
                                                     Notas->toPlainText(), runContext().UserCode)))
        return;
    close();
}

} // namespace despachos
