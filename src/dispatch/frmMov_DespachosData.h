#pragma once

// "Despachos": one trip being prepared. Its header (number, date, driver, vehicle, description,
// the vehicle's maximum load and the trip's current load), the invoices on it, and the ways to
// change them: Insert opens the invoice assignment, Delete takes the selected invoice off, the
// "Opciones" pop-up moves it to another open trip ("Enviar a") or switches the window to one
// ("Ir a"). "Imprimir" marks the trip printed and shows its dispatch sheet. The load bar shows the
// trip's load as a share of its vehicle's maximum, and every "Enviar a" entry the share of its
// trip; neither refuses anything.
//
// Whoever opens it hands the trip number over first (the console, or the header editor after a
// save); every call of the window carries it:
//
//     frmMov_DespachosData& contents = frmMov_DespachosData::instance();
//     contents.setNumero(trip);
//     openChild(&contents);
//
// However it closes, the dispatch console is given back, enabled and focused.

#include "core/VehicleLoad.h"
#include "widgets/AppWindow.h"

#include <QList>
#include <QPointer>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace despachos {

class DbScope;

class LoadBar;
class ReportList;

class frmMov_DespachosData : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_DespachosData(QWidget* parent = nullptr);

    // The program's one contents window, created on first use.
    static frmMov_DespachosData& instance();

    // The trip the window shows, as its `Numero` label shows it.
    QString numero() const;
    // None: no trip, the label empty.
    void setNumero(std::optional<qint64> numero);
    // The trip's number as the calls carry it; none when no trip was handed over.
    std::optional<qint64> trip() const { return m_trip; }

    // Header, invoices and the open-trips menus, afresh from the database.
    void refrescar();
    // Asks, marks the trip printed and shows its dispatch sheet; the sheet's closing closes this
    // window (which gives the console back).
    void Imprimir();

protected:
    void onActivated() override;

private:
    // The header and the invoices, read whole or not shown (ReadWhole); when the user gives up
    // reading them the window closes, and false is returned.
    bool leerDespacho();
    void clearHeader();
    void leerEncabezado(DbScope& scope);
    void leerFacturas(DbScope& scope);
    void leerDespachosAbiertos();
    // Insert: the assignment window, in trip mode.
    void agregarFacturas();
    // The series and number of the invoice selected in the list; false when there is none.
    bool selectedInvoice(QString* serie, qint64* numero) const;
    // Delete: the selected invoice off the trip, without a question.
    void eliminarFactura();
    void enviarA(qint64 destino);
    void irA(qint64 numero);
    void mostrarOpciones(const QPoint& pressPosition);

    QLabel* Numero = nullptr;
    QLabel* Fecha = nullptr;
    QLabel* Piloto = nullptr;
    QLabel* Vehiculo = nullptr;
    QLabel* Descripcion = nullptr;
    QLabel* MAXIMO = nullptr;
    QLabel* ACTUAL = nullptr;
    LoadBar* pbCarga = nullptr;
    ReportList* lvData = nullptr;
    QPushButton* cImprimir = nullptr;
    QPushButton* cSalida = nullptr;

    // "Opciones" with its two submenus; entries 0 and 1 of each are the title and a separator.
    QMenu* mnMain = nullptr;
    QMenu* mnEnviarMenu = nullptr;
    QMenu* mnIrMenu = nullptr;
    QList<QAction*> mnEnviar;
    QList<QAction*> mnIr;
    // The trip's vehicle and load as the header gave them; none when the header had no row.
    std::optional<VehicleLoad> m_load;
    std::optional<qint64> m_trip;
};

} // namespace despachos
