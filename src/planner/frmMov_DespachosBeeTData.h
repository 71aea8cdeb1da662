#pragma once

// The invoices of one planner load with the delivery data the upload sends. Insert (on its
// release) opens the invoice assignment window in planner mode, which adds the marked invoices
// to this load; Delete (on its release) removes the current invoice after a question. The load
// number is the window's Tag and its title the load's description, both set by the opener:
//
//     frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
//     contents.setCarga(idCarga, descripcion);
//     openChild(&contents);

#include "widgets/AppWindow.h"

class QLabel;
class QTableWidget;

namespace despachos {

class frmMov_DespachosBeeTData : public AppWindow {
    Q_OBJECT

public:
    enum Column {
        ColIdTabla,
        ColFactura,
        ColFecha,
        ColCliente,
        ColDireccion,
        ColHorario1,
        ColHorario2,
        ColTiempo,
        ColPrioridad,
        ColLatitud,
        ColLongitud,
    };

    explicit frmMov_DespachosBeeTData(QWidget* parent = nullptr);

    // The program's one load contents window, created on first use.
    static frmMov_DespachosBeeTData& instance();

    // The load shown: its number into the Tag, its description as the title.
    void setCarga(const QString& idCarga, const QString& descripcion);
    // The lines of the load, afresh from the database.
    void listar();

protected:
    void onActivated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void agregar();
    void eliminar();

    QLabel* Label1 = nullptr;
    QTableWidget* vsData = nullptr;
};

} // namespace despachos
