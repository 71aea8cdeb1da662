#pragma once

// "Puntaje de Despachos" (menu option "DR2"): the dispatch figures of a period at a glance.
// "Cargar Cubo" loads the period from `De` to `A` with the delivery reports' data calls and shows
// how fast invoices were delivered, the weight delivered per day, the backlog by age and the
// slowest customers, in charts beside a grid of figures (DispatchScore computes them). "Exportar
// a Excel" saves the tables as a workbook; "Print Preview" shows them as a one-page report.
// Both use the period loaded, loading it first when the dates shown differ.

#include "documents/DispatchScore.h"
#include "widgets/AppWindow.h"

#include <optional>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace despachos {

class ChartView;
class ReportList;

class frmRep_Estadistica : public AppWindow {
    Q_OBJECT

public:
    // Periods longer than this many days show the progress of the load, with "Cancelar".
    static constexpr int LongPeriodDays = 31;

    explicit frmRep_Estadistica(QWidget* parent = nullptr);

    // The program's one statistics view, created on first use.
    static frmRep_Estadistica& instance();

    // "Cargar Cubo": true when the period of the dates shown has been loaded and is shown.
    bool cargarCubo();
    // "Exportar a Excel" and "Print Preview".
    void exportar();
    void printPreview();

    // The score shown; nullptr before a load, or after one that was cancelled or failed.
    const DispatchScore* score() const { return m_score ? &*m_score : nullptr; }

protected:
    // Each opening starts afresh on the current month up to today (the workstation's day: opening
    // the view asks nothing of the database).
    void onOpening() override;
    // A load under way is asked to stop, and the window stays until it has.
    bool onClosing() override;

private:
    // The loaded score when it belongs to the dates shown, else a new load; nullptr when there is
    // none to use (the reason has been shown).
    const DispatchScore* scoreOfDatesShown();
    void setLoading(bool loading, bool showProgress);
    void showScore();
    void showMessage(const QString& text);

    QDateEdit* De = nullptr;
    QDateEdit* A = nullptr;
    QPushButton* Cubo = nullptr;
    QToolButton* Exportar = nullptr;
    QPushButton* PrintPreviewButton = nullptr;
    QProgressBar* pbAvance = nullptr;
    QPushButton* cCancelar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* lMensaje = nullptr;
    ReportList* lvCifras = nullptr;
    QLabel* lClientes = nullptr;
    ReportList* lvClientes = nullptr;
    ChartView* chDias = nullptr;
    ChartView* chPeso = nullptr;
    ChartView* chPendientes = nullptr;

    std::optional<DispatchScore> m_score;
    bool m_loading = false;
    bool m_cancel = false;
};

} // namespace despachos
