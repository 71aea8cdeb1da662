#pragma once

// "Detalle de Factura": the product lines of one invoice (quantity, net weight, product, the
// warehouse it comes from) with the totals of quantity and weight. The invoice assignment writes
// the invoice into the header labels and opens it as its child:
//
//     frmMov_DespachosDetalle& detail = frmMov_DespachosDetalle::instance();
//     detail.setInvoice(serie, numero, cliente, emitida, entrega);
//     openChild(&detail);
//
// The lines are read afresh every time the window becomes active; Esc anywhere closes it.

#include "widgets/AppWindow.h"

class QLabel;

namespace despachos {

class ReportList;

class frmMov_DespachosDetalle : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_DespachosDetalle(QWidget* parent = nullptr);

    // The program's one detail window, created on first use.
    static frmMov_DespachosDetalle& instance();

    // The header labels; only the series and the number are used to read the lines.
    void setInvoice(const QString& serie, qint64 numero, const QString& cliente, const QString& emitida,
                    const QString& entrega);

protected:
    void onActivated() override;

private:
    // The lines of the invoice in the labels, an empty row and the totals.
    void cargar();

    QLabel* Serie = nullptr;
    QLabel* Numero = nullptr;
    QLabel* Cliente = nullptr;
    QLabel* Emitida = nullptr;
    QLabel* Entrega = nullptr;
    ReportList* lvData = nullptr;
    qint64 m_numero = 0;
};

} // namespace despachos
