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
#include <QVBoxLayout>

namespace despachos {

frmMov_FacturasRecogenData::frmMov_FacturasRecogenData(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_FacturasRecogenData"));
    setWindowTitle(QStringLiteral("Entrega de Productos"));

    QLabel* banner = Banner(this, QStringLiteral(" Datos del Cliente que Retira"));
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

    cImprimir = CommandButton(this, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(banner);
    layout->addLayout(fields, 1);
    layout->addLayout(ButtonRow({cImprimir}, {cSalida}));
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
    setEnabled(false);
    QPointer<frmMov_FacturasRecogenData> self = this;
    ReportPreview::open(arRep_FacturasRecogen::Prepare(Serie->text(), *numero), [self] {
        if (!self)
            return;
        self->setEnabled(true);
        self->close();
    });
}

} // namespace despachos
