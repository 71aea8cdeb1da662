#pragma once

// "Verificacion": the vehicle inspection checklist of one trip. Every question is rated B, R or
// M (one box per row) with an optional explanation; "Grabar" stores one answer per question and
// closes, after which the console closes the trip and prints its dispatch sheet. Leaving without
// saving needs the user's Yes. The console hands the trip over first:
//
//     survey.setNumero(trip);
//     openChild(&survey);

#include "widgets/AppWindow.h"

#include <optional>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace despachos {

class frmMov_VerificacionesData : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_VerificacionesData(QWidget* parent = nullptr);

    static frmMov_VerificacionesData& instance();

    // The trip the survey is for.
    void setNumero(std::optional<qint64> numero) { m_trip = numero; }

protected:
    void onOpening() override;
    bool onClosing() override;

private:
    void cargarEncuesta();
    void marcar(QTableWidgetItem* item);
    // Tells a screen reader, on each box of the row, the row's one answer.
    void describeAnswer(int row);
    // "B", "R" or "M"; empty when no box of the row is checked.
    QString respuesta(int row) const;
    void grabar();

    QTableWidget* vsData = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* cSalida = nullptr;
    bool m_surveySaved = false;
    std::optional<qint64> m_trip;
};

} // namespace despachos
