/*
 * Lists the pickup invoices that wait for their handover and, under them, the products of one
 * invoice. listar fills the invoice list from the database, then loads the products of the current
 * row; a left click on an invoice reloads the products through cargarProductos, keyed by that
 * row's series cell and integer key. Key presses in both lists and the exit button pass through
 * this window's event filter, so a typing key calls entregar instead of reaching the control.
 * entregar fills the handover window from the current row and opens it with this window left
 * enabled.
 */
#include "delivery/frmMov_FacturasRecogen.h"

#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/FacturasCalls.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "delivery/frmMov_FacturasRecogenData.h"
#include "widgets/ControlNames.h"
#include "widgets/ReportList.h"
#include "widgets/WindowParts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {
// These indices must follow the order of the captions given to setColumns; cells are read back by
// them, as in text(row, ColSerie).
enum InvoiceColumn { ColSerie, ColNumero, ColFecha, ColCliente, ColVendedor };
// Same order as the product captions; ColCantidad is the right-aligned quantity column.
enum ProductColumn { ColCodigo, ColArticulo, ColPresentacion, ColCantidad };

// A key that types a character (Enter and Esc included); arrows, function keys and the keys
// that move between controls type none.
bool typesCharacter(const QKeyEvent* key) {
    // Tab and Backtab are ruled out by name because their events carry text, and focus must still
    // move between the controls.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    // Control, Alt and Meta combinations are shortcuts, not typing, even when their events carry
    // text.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Enter and Esc pass this test because their events carry non-empty text; arrows and function
    // keys carry none.
    return !key->text().isEmpty();
}
} // namespace

frmMov_FacturasRecogen::frmMov_FacturasRecogen(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_FacturasRecogen"));
    setWindowTitle(QStringLiteral("Despacho de Facturas de Recogen"));

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setColumns({QStringLiteral("SERIE"), QStringLiteral("NUMERO"), QStringLiteral("FECHA"),
                        QStringLiteral("CLIENTE"), QStringLiteral("VENDEDOR")});
    lvData->setColumnAlignment(ColNumero, Qt::AlignRight | Qt::AlignVCenter);
    lvData->header()->resizeSection(ColSerie, 60);
    lvData->header()->resizeSection(ColNumero, 80);
    lvData->header()->resizeSection(ColFecha, 95);
    lvData->header()->resizeSection(ColCliente, 330);

    lvProductos = new ReportList(this);
    lvProductos->setObjectName(QStringLiteral("lvProductos"));
    lvProductos->setColumns({QStringLiteral("CODIGO"), QStringLiteral("ARTICULO"),
                             QStringLiteral("PRESENTACION"), QStringLiteral("CANTIDAD")});
    lvProductos->setColumnAlignment(ColCantidad, Qt::AlignRight | Qt::AlignVCenter);
    lvProductos->header()->resizeSection(ColCodigo, 90);
    lvProductos->header()->resizeSection(ColArticulo, 330);
    lvProductos->header()->resizeSection(ColPresentacion, 150);

    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Caption(this, QStringLiteral(" FACTURAS"), lvData));
    // Stretch factors 3 and 2 give the invoices three fifths of the spare height and the products
    // two fifths.
    layout->addWidget(lvData, 3);
    layout->addWidget(Caption(this, QStringLiteral(" PRODUCTOS"), lvProductos));
    layout->addWidget(lvProductos, 2);
    layout->addLayout(ButtonRow({}, {cSalida}));
    resize(820, 600);

    // The window sees the keys typed in its controls first.
    for (QWidget* child :
         {static_cast<QWidget*>(lvData), static_cast<QWidget*>(lvProductos), static_cast<QWidget*>(cSalida)})
        child->installEventFilter(this);
    // Only a left click loads products; other buttons leave the product list as it was.
    connect(lvData, &ReportList::rowClicked, this, [this](int row, Qt::MouseButton button, const QPoint&) {
        if (button == Qt::LeftButton)
            cargarProductos(row);
    });
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_FacturasRecogen& frmMov_FacturasRecogen::instance() {
    return uniqueWindow<frmMov_FacturasRecogen>();
}

// Both lists are reread on each activation, so they show the database as it is when the window
// comes back to the front.
void frmMov_FacturasRecogen::onActivated() {
    listar();
    lvData->setFocus(Qt::OtherFocusReason);
}

// Returning true swallows the key. Space on the focused Salida button therefore opens the handover
// instead of pressing the button. Non-typing keys and all other events go on to the base class, so
// arrows can still move through the list.
bool frmMov_FacturasRecogen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && typesCharacter(static_cast<QKeyEvent*>(event))) {
        entregar();
        return true;
    }
    return AppWindow::eventFilter(watched, event);
}

void frmMov_FacturasRecogen::listar() {
    {
        // Without a connection nothing is cleared, so both lists keep the rows they had.
        DbScope scope;
        if (!scope)
            return;
        RowSet rows = scope.query(DespachosCalls::AwaitingPickup());
        lvData->clearRows();
        // A failed query leaves the invoice list empty, since it was already cleared. The integer
        // NUMERO is each row's key, which is read back through rowKey.
        for (; rows.ok() && !rows.eof(); rows.moveNext())
            lvData->addRow({rows.text(QStringLiteral("SERIE")), rows.text(QStringLiteral("NUMERO")),
                            Format(rows.value(QStringLiteral("FECHA")), QStringLiteral("dd-MMM-yyyy")),
                            rows.text(QStringLiteral("TNOMBRE")), rows.text(QStringLiteral("NOMBRE"))},
                           IntegerValue(rows.value(QStringLiteral("NUMERO"))));
    }
    // The braces above end the invoice query's DbScope before cargarProductos opens its own.
    // Products are cleared first, so an empty invoice list shows no products from before.
    lvProductos->clearRows();
    // With no current row, currentRow gives a negative value and cargarProductos loads nothing.
    if (lvData->rowCount() > 0)
        cargarProductos(lvData->currentRow());
}

void frmMov_FacturasRecogen::cargarProductos(int row) {
    const std::optional<qint64> numero = lvData->rowKey(row);
    // A negative row, or a row without a key, returns without touching the product list.
    if (row < 0 || !numero)
        return;
    DbScope scope;
    if (!scope)
        return;
    RowSet rows = scope.query(FacturasCalls::InvoiceProducts(lvData->text(row, ColSerie), *numero));
    // Cleared only once a connection is open, so a failed connection keeps the previous invoice's
    // products on screen.
    lvProductos->clearRows();
    for (; rows.ok() && !rows.eof(); rows.moveNext())
        lvProductos->addRow({rows.text(QStringLiteral("IDARTICULO")), rows.text(QStringLiteral("ARTICULO")),
                             rows.text(QStringLiteral("PRESENTACION")),
                             Format(rows.value(QStringLiteral("CANTIDAD")), QStringLiteral("##,##0.00"))});
}

void frmMov_FacturasRecogen::entregar() {
    const int row = lvData->currentRow();
    // An empty list or no current row opens nothing.
    if (lvData->rowCount() == 0 || row < 0)
        return;
    // An invoice listed without a whole number could not be handed over: nothing opens for it.
    const std::optional<qint64> numero = lvData->rowKey(row);
    if (!numero)
        return;
    // If the handover window is already open, this points it at the current invoice.
    // KeepOpenerEnabled leaves this list usable, so another invoice can be chosen meanwhile.
    frmMov_FacturasRecogenData& handover = frmMov_FacturasRecogenData::instance();
    handover.setInvoice(lvData->text(row, ColSerie), *numero, lvData->text(row, ColCliente));
    openChild(&handover, ChildMode::KeepOpenerEnabled);
}

} // namespace despachos
