/*
 * Builds the shared receiver layout. The invoice head's labels become the protected members, the
 * Recibe and Notas boxes join its field grid, and the action and exit buttons go below. Subclasses
 * fill the labels through showInvoice() and read the kept number through invoiceNumber().
 */
#include "delivery/ReceiverForm.h"

#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace despachos {

ReceiverForm::ReceiverForm(QWidget* parent, const QString& name, const QString& title, const QString& banner,
                           const QString& actionName, const QString& actionCaption)
    : AppWindow(parent) {
    setObjectName(name);
    setWindowTitle(title);

    QLabel* band = Banner(this, banner);
    const InvoiceFormHead head = InvoiceHead(this);
    Serie = head.Serie;
    Numero = head.Numero;
    Cliente = head.Cliente;
    Recibe = CapitalsBox(this, QStringLiteral("Recibe"), 100);
    Notas = NotesBox(this, QStringLiteral("Notas"), true);
    AddFormRow(head.fields, QStringLiteral("Recibe:"), Recibe);
    AddFormRow(head.fields, QStringLiteral("Notas:"), Notas);

    m_action = CommandButton(this, actionName, actionCaption);
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));
    FormLayout(this, band, head.fields, ButtonRow({m_action}, {cSalida}));
    resize(560, 320);
    // Sets Tab to run Recibe, Notas, the action button, then Salida, whatever order the layout
    // helpers created the widgets in.
    setTabOrder(Recibe, Notas);
    setTabOrder(Notas, m_action);
    setTabOrder(m_action, cSalida);

    installFormNavigation(this);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

void ReceiverForm::showInvoice(const QString& serie, qint64 numero, const QString& cliente) {
    // The number is stored as it was given, not parsed back from the label's text.
    m_numero = numero;
    Serie->setText(serie);
    Numero->setText(QString::number(numero));
    Cliente->setText(cliente);
}

} // namespace despachos
