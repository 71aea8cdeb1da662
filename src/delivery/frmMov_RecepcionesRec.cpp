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
#include <QVBoxLayout>

namespace despachos {

frmMov_RecepcionesRec::frmMov_RecepcionesRec(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_RecepcionesRec"));
    setWindowTitle(QStringLiteral("Recepcion de Documentos"));

    QLabel* banner = Banner(this, QStringLiteral(" Recepcion de Documentos"));
    Serie = ValueLabel(this, QStringLiteral("Serie"));
    Numero = ValueLabel(this, QStringLiteral("Numero"));
    Cliente = ValueLabel(this, QStringLiteral("Cliente"));
    Recibe = new QLineEdit(this);
    Recibe->setObjectName(QStringLiteral("Recibe"));
    Recibe->setMaxLength(100);
    installKeyRule(Recibe, KeyRule::UpperCase);
    installSelectAllOnFocus(Recibe);
    Notas = new QPlainTextEdit(this);
    Notas->setObjectName(QStringLiteral("Notas"));
    Notas->setTabChangesFocus(true);
    installKeyRule(Notas, KeyRule::UpperCase);

    auto* invoice = new QHBoxLayout;
    invoice->addWidget(Serie);
    invoice->addWidget(Numero);
    invoice->addStretch();
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Factura:"), this), 0, 0);
    fields->addLayout(invoice, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 1, 0);
    fields->addWidget(Cliente, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Recibe:"), this), 2, 0);
    fields->addWidget(Recibe, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Notas:"), this), 3, 0, Qt::AlignTop);
    fields->addWidget(Notas, 3, 1);

    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(banner);
    layout->addLayout(fields, 1);
    layout->addLayout(ButtonRow({btActualizar}, {cSalida}));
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
