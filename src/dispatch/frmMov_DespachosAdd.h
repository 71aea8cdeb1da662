#pragma once

// "Agregar Facturas a Despacho": the invoices of a distribution centre that wait for delivery,
// to be marked and added with Enter to the trip the opener hands over (the trip contents), or,
// in the planner's mode, to the planner load it hands over:
//
//     frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
//     add.setNumero(trip);                                     // trips
//     add.setMode(frmMov_DespachosAdd::Mode::PlannerLoad);     // planner loads
//     add.setCarga(idCarga);
//     openChild(&add);
//
// The list can be narrowed to one customer (F2), by column filters (right button: the filter
// dialog) and brought back whole (F5); F9 shows the lines of an invoice and "Asignar a Ruta"
// assigns a route to the marked invoices (the route window reads the marks through
// InvoiceMarksSource and reloads the list with GetDataDes). Each opening starts afresh;
// coming back from those windows keeps marks and filters.
//
// For a trip, the load gauge shows the vehicle's maximum weight, the trip's weight and that of
// the marked invoices, and the share of the maximum they would make together; the trip's figures
// are those its contents window read (setTripLoad), and those read again after an add that was
// not whole; the invoices' weights come with the list.
// It only shows: what a trip takes is the stored procedures' decision. The gauge and the scanner
// box "Escanear factura:" are a part of their own (ScannerAndGauge).

#include "core/VehicleLoad.h"
#include "dispatch/InvoiceMarksSource.h"
#include "widgets/AppWindow.h"
#include "widgets/CheckGridModel.h"

#include <QList>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QLayout;

namespace despachos {

class CheckGrid;
class CentreBox;
class ScannerAndGauge;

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
        ColPeso,
    };
    // How the grid shows the pending invoices: headers, the result columns they come from, dates,
    // the mark, the hidden customer id and the hidden weight.
    static QList<CheckGridModel::Column> InvoiceColumns();

    explicit frmMov_DespachosAdd(QWidget* parent = nullptr);

    // The program's one assignment window, created on first use.
    static frmMov_DespachosAdd& instance();

    // Reloads the pending invoices of the chosen centre (0 while none is chosen), painted with
    // the colours the database gives; marks and hidden rows are gone afterwards.
    void GetDataDes() override;
    // The marked invoices, top to bottom, rows hidden by a filter included.
    QList<MarkedInvoice> MarkedInvoices() const override;

    // Where the marked invoices go: a trip, or a load of the planner.
    enum class Mode { Trip, PlannerLoad };
    // Written before the window is shown; closing the window sets it back to Trip.
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // The trip the marked invoices go to, in trip mode; written before the window is shown.
    void setNumero(std::optional<qint64> numero) { m_despacho = numero; }
    // The load the marked invoices go to, in planner mode; written before the window is shown
    // and, like the mode, forgotten when it closes.
    void setCarga(qint64 idCarga) { m_carga = idCarga; }
    // The trip's vehicle and load as its contents window read them, for the load gauge; written
    // before the window is shown. Without it (and in planner mode) no gauge is shown.
    void setTripLoad(std::optional<VehicleLoad> load) { m_tripLoad = load; }

protected:
    void onOpening() override;
    bool onClosing() override;

private:
    // The key hints under the grid and the legend of the colours beside them.
    QLayout* keysAndColours();
    // The grid's right-button menu: "Aplicar Filtro", "Limpiar Filtros".
    void buildFilterMenu();
    // Enter and Esc on the grid; F2, F5 and F9 in the whole window; the buttons and the centres.
    void bindKeys();
    // Each opening: the centres, none chosen, and the list of centre 0.
    void abrir();
    void elegirCentro();
    // F2: the invoices of the customer of the cursor row, unpainted.
    void verCliente();
    // F9: the lines of the invoice of the cursor row.
    void verDetalle();
    // Enter: every marked invoice to the trip or the load (InvoiceAdding.h), then the window
    // closes; when some were not added they stay marked, the user is told, and the gauge shows
    // the trip's weight as read again.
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

    CentreBox* idCD = nullptr;
    CheckGrid* vsData = nullptr;
    QLabel* F5 = nullptr;
    QLabel* F2 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* cMarcar = nullptr;
    QPushButton* cRuta = nullptr;
    ScannerAndGauge* m_marking = nullptr;
    QMenu* mnFiltros = nullptr;
    QList<QAction*> mnSubFiltros;
    std::optional<qint64> m_despacho;
    std::optional<qint64> m_carga;
    std::optional<VehicleLoad> m_tripLoad;
    Mode m_mode = Mode::Trip;
    // The cell the filter menu was asked on.
    int m_filterRow = -1;
    int m_filterColumn = -1;
};

} // namespace despachos
