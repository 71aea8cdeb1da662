#pragma once

// The invoices of one planner load with the delivery data the upload sends. Insert (on its
// release) opens the invoice assignment window in planner mode, which adds the marked invoices
// to this load; Delete (on its release) removes the current invoice after a question. The load
// number and the title (the load's description) are both handed over by the opener:
//
//     frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
//     contents.setCarga(idCarga, descripcion);
//     openChild(&contents);

#include "widgets/AppWindow.h"

#include <optional>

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

    // The load shown: its number, and its description as the title.
    void setCarga(qint64 idCarga, const QString& descripcion);
    std::optional<qint64> carga() const { return m_idCarga; }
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
    std::optional<qint64> m_idCarga;
};

} // namespace despachos
