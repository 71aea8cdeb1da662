#include "delivery/frmMov_FacturasRecogenData.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "documents/arRep_FacturasRecogen.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportPreview.h"
#include "widgets/WindowParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace despachos {

frmMov_FacturasRecogenData::frmMov_FacturasRecogenData(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_FacturasRecogenData"));
    setWindowTitle(QStringLiteral("Entrega de Productos"));

    QLabel* banner = Banner(this, QStringLiteral(" Datos del Cliente que Retira"));
    const InvoiceFormHead head = InvoiceHead(this);
    Serie = head.Serie;
    Numero = head.Numero;
    Cliente = head.Cliente;
    Recibe = CapitalsBox(this, QStringLiteral("Recibe"), 100);
    Notas = NotesBox(this, QStringLiteral("Notas"), true);
    AddFormRow(head.fields, QStringLiteral("Recibe:"), Recibe);
    AddFormRow(head.fields, QStringLiteral("Notas:"), Notas);

    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));
    FormLayout(this, banner, head.fields, ButtonRow({cImprimir}, {cSalida}));
    resize(560, 320);
    setTabOrder(Recibe, Notas);
    setTabOrder(Notas, cImprimir);
    setTabOrder(cImprimir, cSalida);

    installFormNavigation(this);
    connect(cImprimir, &QPushButton::clicked, this, &frmMov_FacturasRecogenData::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_FacturasRecogenData& frmMov_FacturasRecogenData::instance() {
    return uniqueWindow<frmMov_FacturasRecogenData>();
}

void frmMov_FacturasRecogenData::setInvoice(const QString& serie, const QString& numero,
                                            const QString& cliente) {
    Serie->setText(serie);
    Numero->setText(numero);
    Cliente->setText(cliente);
}

void frmMov_FacturasRecogenData::onOpening() {
    Recibe->clear();
    Notas->clear();
    Recibe->setFocus(Qt::OtherFocusReason);
}

void frmMov_FacturasRecogenData::imprimir() {
    if (Recibe->text().trimmed().size() <= 5) {
        ui().message(QStringLiteral("INGRESE EL NOMBRE DE LA PERSONA QUE RECOGE EL PRODUCTO"),
                     QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
        Recibe->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::optional<qint64> numero = WholeNumber(Numero->text());
    if (!numero)
        return;
    // A handover the database refused is neither printed nor closed: what was typed stays.
    if (!ExecCommand(DespachosCalls::HandOver(Serie->text(), *numero, Recibe->text(), Notas->toPlainText(),
                                              runContext().UserCode)))
        return;
    QPointer<frmMov_FacturasRecogenData> self = this;
    ReportPreview::openFor(this, arRep_FacturasRecogen::Prepare(Serie->text(), *numero), [self] {
        if (!self)
            return;
        self->setEnabled(true);
        self->close();
    });
}

} // namespace despachos
