/*
 * Lists the delivery routes and assigns the chosen one to the invoices marked in the window that
 * opened this one. Each opening refills the list from RutasCalls::Routes(), keeping each route's
 * IdRuta as the row key. "Grabar" looks at the opener through InvoiceMarksSource and sends one
 * AssignRoute call per marked invoice with a number, using the selected row's key and the user
 * code. It shows any error text a call returns, then asks the opener to reload with GetDataDes and
 * closes. If the opener is not an InvoiceMarksSource, "Grabar" assigns nothing, reloads nothing
 * and only closes.
 */
#include "dispatch/frmCon_Rutas.h"

#include "core/BusyCursor.h"
#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/InvoiceMarksSource.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

// These indexes follow the order of the headings given to setColumns below, so the two must change
// together.
enum RouteColumn { ColIdRuta = 0, ColRuta = 1, ColDescripcion = 2 };

} // namespace

frmCon_Rutas::frmCon_Rutas(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmCon_Rutas"));
    setWindowTitle(QStringLiteral("Listado de Rutas"));

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setAccessibleName(QStringLiteral("Rutas"));
    lvData->setColumns({QStringLiteral("IdRuta"), QStringLiteral("Ruta"), QStringLiteral("Descripcion")});
    // The route's key is kept out of sight.
    lvData->setColumnHidden(ColIdRuta, true);
    lvData->setColumnWidth(ColRuta, 160);

    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));
    QHBoxLayout* buttons = ButtonRow({}, {btActualizar, btRegresar});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(lvData, 1);
    layout->addLayout(buttons);

    setTabOrder(lvData, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    onKey(this, Qt::Key_Escape, [this] { close(); });
    connect(btActualizar, &QPushButton::clicked, this, &frmCon_Rutas::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);

    resize(460, 360);
}

frmCon_Rutas& frmCon_Rutas::instance() {
    return uniqueWindow<frmCon_Rutas>();
}

void frmCon_Rutas::onOpening() {
    cargar();
}

// The rows are cleared first, so a reopening never adds the routes a second time. A failed read
// stops the loop and leaves the list empty or partly filled.
void frmCon_Rutas::cargar() {
    lvData->clearRows();
    {
        DbScope scope;
        RowSet rows = scope.query(RutasCalls::Routes());
        for (; rows.ok() && !rows.eof(); rows.moveNext()) {
            // The row key is the integer read from IdRuta, and it is what grabar sends. The
            // visible texts are never sent.
            lvData->addRow({rows.text(QStringLiteral("IdRuta")), rows.text(QStringLiteral("Ruta")),
                            rows.text(QStringLiteral("Detalle"))},
                           IntegerValue(rows.value(QStringLiteral("IdRuta"))));
        }
    }
    lvData->setFocus(Qt::OtherFocusReason);
}

void frmCon_Rutas::grabar() {
    // When the opener is not an invoice-marks source the cast yields null, and grabar only reaches
    // close().
    auto* invoices = dynamic_cast<InvoiceMarksSource*>(opener());
    // With an empty route list, no assignment is tried, but the opener still reloads and the
    // window still closes.
    if (lvData->rowCount() > 0 && invoices) {
        const int route = lvData->currentRow();
        // Routes are listed but the user took the selection away: nothing is assigned and
        // nothing is lost; the user picks a route first.
        if (route < 0)
            return;
        // A row whose IdRuta was not an integer has no key. Grabar then returns and leaves the
        // window open.
        const std::optional<qint64> routeKey = lvData->rowKey(route);
        if (!routeKey)
            return;
        BusyCursor busy;
        // Invoices whose number could not be read as an integer are passed over.
        for (const MarkedInvoice& invoice : invoices->MarkedInvoices()) {
            if (!invoice.Numero)
                continue;
            QString error;
            {
                // A failure has been shown by the gateway: the assignment stops there and the
                // window stays, so that the user can try again or leave.
                DbScope scope(DbScope::Cursor::Unchanged);
                // Each invoice gets its own scope and call. When a later call fails, the routes
                // already assigned to earlier invoices stay assigned.
                RowSet rows = scope.query(RutasCalls::AssignRoute(invoice.Serie, *invoice.Numero, *routeKey,
                                                                  runContext().UserCode));
                if (!rows.ok())
                    return;
                // An empty answer counts as success. A row with "Error" text is shown, and the
                // loop moves on to the next invoice.
                error = rows.eof() ? QString() : rows.text(QStringLiteral("Error"));
            }
            if (!error.isEmpty())
                ShowError(error);
        }
    }
    if (invoices)
        invoices->GetDataDes();
    close();
}

} // namespace despachos
