/*
 * Lists the product lines of one invoice with their totals. setInvoice stores the number in
 * m_numero and fills the header labels; each activation runs cargar, which queries the lines for
 * the series in the Serie label and m_numero, adds a row per line while summing quantity and net
 * weight, and ends with a blank row and a totals row.
 */
#include "dispatch/frmMov_DespachosDetalle.h"

#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace despachos {

namespace {

// Column indices in the order setColumns gives the headings; they drive alignment and widths.
enum LineColumn { ColCantidad, ColPeso, ColCodigo, ColArticulo, ColBodega };

// Shared by the line rows and the totals row so both read alike.
const QString AmountPattern = QStringLiteral("##,##0.00");

} // namespace

frmMov_DespachosDetalle::frmMov_DespachosDetalle(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosDetalle"));
    setWindowTitle(QStringLiteral("Detalle de Factura"));

    Serie = ValueLabel(this, QStringLiteral("Serie"));
    Numero = ValueLabel(this, QStringLiteral("Numero"));
    Cliente = ValueLabel(this, QStringLiteral("Cliente"));
    Emitida = ValueLabel(this, QStringLiteral("Emitida"));
    Entrega = ValueLabel(this, QStringLiteral("Entrega"));

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setAccessibleName(QStringLiteral("Productos de la factura"));
    lvData->setColumns({QStringLiteral("Cantidad"), QStringLiteral("Peso Neto"), QStringLiteral("Codigo"),
                        QStringLiteral("Articulo"), QStringLiteral("Bodega")});
    lvData->setColumnAlignment(ColCantidad, Qt::AlignRight | Qt::AlignVCenter);
    lvData->setColumnAlignment(ColPeso, Qt::AlignRight | Qt::AlignVCenter);
    lvData->header()->resizeSection(ColCantidad, 90);
    lvData->header()->resizeSection(ColPeso, 90);
    lvData->header()->resizeSection(ColCodigo, 90);
    lvData->header()->resizeSection(ColArticulo, 300);

    auto* invoice = new QGridLayout;
    invoice->setHorizontalSpacing(8);
    invoice->addWidget(new QLabel(QStringLiteral("Serie:"), this), 0, 0);
    invoice->addWidget(Serie, 0, 1);
    invoice->addWidget(new QLabel(QStringLiteral("Numero:"), this), 0, 2);
    invoice->addWidget(Numero, 0, 3);
    invoice->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 1, 0);
    // Client, issue and delivery span three columns, over the number's caption and value.
    invoice->addWidget(Cliente, 1, 1, 1, 3);
    invoice->addWidget(new QLabel(QStringLiteral("Emitida en:"), this), 2, 0);
    invoice->addWidget(Emitida, 2, 1, 1, 3);
    invoice->addWidget(new QLabel(QStringLiteral("Entrega:"), this), 3, 0);
    invoice->addWidget(Entrega, 3, 1, 1, 3);
    invoice->setColumnStretch(1, 1);
    invoice->setColumnStretch(3, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(invoice);
    layout->addWidget(lvData, 1);

    onKey(this, Qt::Key_Escape, [this] { close(); });
    resize(720, 420);
}

frmMov_DespachosDetalle& frmMov_DespachosDetalle::instance() {
    return uniqueWindow<frmMov_DespachosDetalle>();
}

void frmMov_DespachosDetalle::setInvoice(const QString& serie, qint64 numero, const QString& cliente,
                                         const QString& emitida, const QString& entrega) {
    // The number is kept as a value, while the series is read back from its label.
    m_numero = numero;
    Serie->setText(serie);
    Numero->setText(QString::number(numero));
    Cliente->setText(cliente);
    Emitida->setText(emitida);
    Entrega->setText(entrega);
}

void frmMov_DespachosDetalle::onActivated() {
    cargar();
}

void frmMov_DespachosDetalle::cargar() {
    // Cleared first, so a failed scope leaves an empty list rather than the previous invoice's
    // lines.
    lvData->clearRows();
    double cantidad = 0;
    double neto = 0;
    DbScope scope;
    // Without a scope the list stays empty and gets no totals.
    if (!scope)
        return;
    // The series comes from the label, so setInvoice has to run before the window is activated.
    RowSet rows = scope.query(DespachosCalls::InvoiceLines(Serie->text(), m_numero));
    for (; !rows.eof(); rows.moveNext()) {
        const QVariant lineCantidad = rows.value(QStringLiteral("CANTIDAD"));
        const QVariant lineNeto = rows.value(QStringLiteral("NETO"));
        lvData->addRow(
            {Format(lineCantidad, AmountPattern), Format(lineNeto, AmountPattern),
             rows.text(QStringLiteral("IDARTICULO")),
             rows.text(QStringLiteral("ARTICULO")) + u' ' + rows.text(QStringLiteral("PRESENTACION")),
             rows.text(QStringLiteral("BODEGA"))});
        // The totals add the raw values, not the formatted text: quantities 2 and 3.5 sum to 5.5,
        // then formatted with the same pattern as the lines.
        cantidad += ToNumber(lineCantidad);
        neto += ToNumber(lineNeto);
    }
    // A failed reading (already shown) gets no totals: they would claim an empty invoice.
    if (!rows.ok())
        return;
    // A blank row between the lines and the totals.
    lvData->addRow({QString(), QString(), QString(), QString(), QString()});
    lvData->addRow({Format(cantidad, AmountPattern), Format(neto, AmountPattern), QString(),
                    QStringLiteral("...TOTALES..."), QString()});
    // Focus goes to the list only after a complete read.
    lvData->setFocus(Qt::OtherFocusReason);
}

} // namespace despachos
