/*
 * Lists the routes and assigns the one picked to every invoice marked in the window that opened
 * this one. Each opening reloads the list from `nuvGetRutas` through `cargar`. "Grabar" runs
 * `grabar`, which runs `nuvSetRutas` once per marked invoice with the key from the hidden column,
 * then has the opener reload and closes. The database connection is opened and closed around each
 * call, so a failure part way leaves the earlier assignments in place.
 */
#include "reports/frmCon_Rutas.h"

#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "platform/BusyCursor.h"
#include "platform/InvoiceMarksSource.h"
#include "platform/KeyFilters.h"
#include "platform/ReportList.h"
#include "platform/WindowParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

// Indexes in the order of the columns set below; `cargar` fills them and `grabar` reads the key by
// them.
enum RouteColumn { ColIdRuta = 0, ColRuta = 1, ColDescripcion = 2 };

} // namespace

frmCon_Rutas::frmCon_Rutas(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmCon_Rutas"));
    setWindowTitle(QStringLiteral("Listado de Rutas"));

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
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
    // Escape leaves like "Salir": nothing is assigned and the opener is not reloaded.
    onKey(this, Qt::Key_Escape, [this] { close(); });
    connect(btActualizar, &QPushButton::clicked, this, &frmCon_Rutas::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);

    resize(460, 360);
}

frmCon_Rutas& frmCon_Rutas::instance() {
    return uniqueWindow<frmCon_Rutas>();
}

// Every opening lists the routes afresh, so routes added since the last opening show.
void frmCon_Rutas::onOpening() {
    cargar();
}

void frmCon_Rutas::cargar() {
    // Cleared before the connection is tried, so a failed open leaves an empty list rather than
    // the rows of an earlier opening.
    lvData->clearRows();
    BusyCursor busy;
    DbGateway& gateway = db();
    if (!gateway.OpenDb(QString(), 0))
        return;
    RowSet rows = gateway.RunQuery(QStringLiteral("Exec nuvGetRutas @Opcion='C'"));
    // A failed query ends the loop with no rows; the route's `Detalle` fills the "Descripcion"
    // column.
    while (rows.ok() && !rows.eof()) {
        lvData->addRow({rows.text(QStringLiteral("IdRuta")), rows.text(QStringLiteral("Ruta")),
                        rows.text(QStringLiteral("Detalle"))});
        rows.moveNext();
    }
    rows.close();
    gateway.CloseDb();
    // The list takes the focus, so a route can be picked with the keys at once.
    lvData->setFocus(Qt::OtherFocusReason);
}

void frmCon_Rutas::grabar() {
    // When the opener keeps no marked invoices this is null: nothing is assigned and the window
    // just closes.
    auto* invoices = dynamic_cast<InvoiceMarksSource*>(opener());
    if (lvData->rowCount() > 0 && invoices) {
        const int route = lvData->currentRow();
        // Routes are listed but the user took the selection away: nothing is assigned and
        // nothing is lost; the user picks a route first.
        if (route < 0)
            return;
        const QString routeKey = lvData->text(route, ColIdRuta);
        const QString user = SqlText(runContext().UserCode);
        BusyCursor busy;
        DbGateway& gateway = db();
        // With no invoices marked, no call is made and the opener is still reloaded.
        for (const MarkedInvoice& invoice : invoices->MarkedInvoices()) {
            // A failure has been shown by the gateway: the assignment stops there and the window
            // stays, so that the user can try again or leave.
            if (!gateway.OpenDb(QString(), 0))
                return;
            RowSet rows = gateway.RunQuery(QStringLiteral("Exec nuvSetRutas @Opcion='C', @Serie='") +
                                           SqlText(invoice.Serie) + QStringLiteral("', @Numero=") +
                                           invoice.Numero + QStringLiteral(", @IdRuta=") + routeKey +
                                           QStringLiteral(", @IdUsuario='") + user + QStringLiteral("'"));
            // A failed call stops like a failed open; invoices already done keep their new route.
            if (!rows.ok()) {
                gateway.CloseDb();
                return;
            }
            // No row back means success; otherwise the first row's `Error` text is shown, and the
            // loop goes on with the next invoice.
            const QString error = rows.eof() ? QString() : rows.text(QStringLiteral("Error"));
            rows.close();
            gateway.CloseDb();
            if (!error.isEmpty())
                ShowError(error);
        }
    }
    // The opener reloads so that the routes just assigned show there.
    if (invoices)
        invoices->GetDataDes();
    close();
}

} // namespace despachos
