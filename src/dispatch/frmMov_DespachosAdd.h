#pragma once

// "Agregar Facturas a Despacho": the invoices of a distribution centre that wait for delivery,
// to be marked and added with Enter to the trip the opener hands over (the trip contents), or,
// when `Parametro` reads "Bee", to the planner load of the window that opened it (the load's id
// in that window's Tag):
//
//     frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
//     add.setDespacho(numero());      // trips
//     add.setParametro("Bee");        // planner loads
//     openChild(&add);
//
// The list can be narrowed to one customer (F2), by column filters (right button: the filter
// dialog) and brought back whole (F5); F9 shows the lines of an invoice and "Asignar a Ruta"
// assigns a route to the marked invoices (the route window reads the marks through
// InvoiceMarksSource and reloads the list with GetDataDes). Each opening starts afresh;
// coming back from those windows keeps marks and filters.

#include "dispatch/InvoiceMarksSource.h"
#include "widgets/AppWindow.h"
#include "widgets/CheckGridModel.h"

#include <QList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace despachos {

class CheckGrid;
class DropDown;

class frmMov_DespachosAdd : public AppWindow, public InvoiceMarksSource {
    Q_OBJECT

public:
    // The grid's columns; the narrow fixed column in front of them is the grid's own.
    enum Column {
        ColIdCliente,
        ColSeleccionar,
        ColSerie,
        ColNumero,
        ColFecha,
        ColFechaEntrega,
        ColCliente,
        ColEmitida,
        ColEntrega,
        ColEstado,
        ColCiudad,
        ColRuta,
        ColTipoPago,
    };
    // How the grid shows the pending invoices: headers, the result columns they come from, dates,
    // the mark and the hidden customer id.
    static QList<CheckGridModel::Column> InvoiceColumns();

    explicit frmMov_DespachosAdd(QWidget* parent = nullptr);

    // The program's one assignment window, created on first use.
    static frmMov_DespachosAdd& instance();

    // Reloads the pending invoices of the chosen centre (0 while none is chosen), painted with
    // the colours the database gives; marks and hidden rows are gone afterwards.
    void GetDataDes() override;
    // The marked invoices, top to bottom, rows hidden by a filter included.
    QList<MarkedInvoice> MarkedInvoices() const override;

    // The mode, written before the window is shown: "Bee" for a planner load. Closing the window
    // empties it again.
    void setParametro(const QString& text);
    // The trip the marked invoices go to, in trip mode; written before the window is shown.
    void setDespacho(const QString& numero) { m_despacho = numero; }

protected:
    void onOpening() override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool onClosing() override;

private:
    // Each opening: the centres, none chosen, and the list of centre 0.
    void abrir();
    void elegirCentro();
    // F2: the invoices of the customer of the cursor row, unpainted.
    void verCliente();
    // F9: the lines of the invoice of the cursor row.
    void verDetalle();
    // Enter: every marked invoice to the trip or the load, then the window closes.
    void agregar();
    void marcarTodas();
    void asignarRuta();
    // Right button released over the grid: the cell is remembered for the filter dialog.
    void filtros(int row, int column, const QPoint& globalPosition);
    void aplicarFiltro();
    void limpiarFiltros();
    // Which list is shown: the hint of that key in bold.
    void showingCentreList(bool centre);
    // The cursor on the first data row, ready for marking.
    void cursorOnFirstRow();

    CheckGridModel& grid() const;

    DropDown* idCD = nullptr;
    CheckGrid* vsData = nullptr;
    QLabel* Parametro = nullptr;
    QLabel* F5 = nullptr;
    QLabel* F2 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* cMarcar = nullptr;
    QPushButton* cRuta = nullptr;
    QMenu* mnFiltros = nullptr;
    QList<QAction*> mnSubFiltros;
    QString m_despacho;
    // The cell the filter menu was asked on.
    int m_filterRow = -1;
    int m_filterColumn = -1;
};

} // namespace despachos
