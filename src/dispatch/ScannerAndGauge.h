#pragma once

// The assignment window's help for marking: the load gauge (the vehicle's maximum, the trip's
// weight and that of the marked invoices) and the box "Escanear factura:", which marks the
// invoice typed or scanned into it ("FQ-12313" and Enter), keeps the focus for the next one and
// says on the status line what it did (what it cannot mark, with a beep). Its controls belong
// to the window, created in this order: the gauge, the box, its caption, the status line.
//
//     m_marking = new ScannerAndGauge(this, vsData);
//     layout->addLayout(m_marking->row());
//     m_marking->start(tripLoad);     // each opening; no load: no gauge
//     m_marking->listRead(rows);      // each list read: whether it weighs its invoices

#include "core/VehicleLoad.h"

#include <QObject>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QStatusBar;
class QWidget;

namespace despachos {

class CheckGrid;
class LoadGauge;
class RowSet;
struct InvoiceCode;

class ScannerAndGauge : public QObject {
    Q_OBJECT

public:
    // `grid` lists the invoices as the assignment window's columns say.
    ScannerAndGauge(QWidget* window, CheckGrid* grid);

    // The gauge, then the box with its caption, to be laid out by the window.
    QHBoxLayout* row() const { return m_row; }
    QLineEdit* box() const { return m_box; }
    QStatusBar* statusLine() const { return m_status; }

    // Each opening: the gauge shown for a trip's load only, the box and the status line empty.
    void start(const std::optional<VehicleLoad>& tripLoad);
    // A list was read: whether it gives each invoice's weight.
    void listRead(const RowSet& rows);
    // The trip's load as read again (after an add that was not whole): the gauge follows it.
    void tripLoadRead(const VehicleLoad& tripLoad);

private:
    // The marked invoices' weight on the gauge, once the marks or the list have changed.
    void marksChanged();
    void showMarked();
    // Enter in the box: the invoice typed there marked and brought into view.
    void scan();
    // The row of the listed invoice; -1 when it is not listed.
    int rowOfInvoice(const InvoiceCode& code) const;

    QWidget* m_window;
    CheckGrid* m_grid;
    LoadGauge* m_gauge;
    QLineEdit* m_box;
    QStatusBar* m_status;
    QHBoxLayout* m_row;
    // The list read gives each invoice's weight (the procedure's answer has the column).
    bool m_weightsListed = false;
    // The gauge is to be brought up to date once the current changes are over.
    bool m_loadPending = false;
};

} // namespace despachos
