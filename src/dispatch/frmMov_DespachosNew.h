#pragma once

// "Generacion de Despacho": creates a new trip. The driver, the vehicle and the route are picked
// in the lookup dialog (their ids stay in the boxes' Tag), the centre where the trip is settled
// from the list; the database gives the trip its number. After "Grabar" the editor closes and
// the trip contents window takes its place on the new number; the console that opened the
// editor stays disabled until the contents window closes:
//
//     void nuevo() { openChild(&frmMov_DespachosNew::instance()); }
//
// Closed without a save, the editor gives the console back, enabled and focused.

#include "widgets/AppWindow.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace despachos {

class CentreBox;
class LookupBox;

class frmMov_DespachosNew : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_DespachosNew(QWidget* parent = nullptr);

    // The program's one header editor, created on first use.
    static frmMov_DespachosNew& instance();

    // "Grabar": checks the input, warns about the driver, stores the trip and hands its number
    // to the contents window; the editor then closes. A refused or failed save keeps the window
    // open with everything the user typed.
    void grabar();

    // Whether the trip has been stored since this opening.
    bool Saved() const { return m_saved; }

protected:
    void onOpening() override;
    bool onClosing() override;

private:
    // Each opening starts on an empty trip: no choices, the centres afresh, the server's time.
    void cargar();
    // The first check that fails tells the user and focuses its box; true when all pass.
    bool validar();
    // The database's remarks on the chosen driver; never stops the save.
    void avisarPiloto();
    // Stores the trip; the new number, or none when no whole number came back.
    std::optional<qint64> guardar();

    QLabel* Numero = nullptr;
    QLabel* Fecha = nullptr;
    LookupBox* Piloto = nullptr;
    LookupBox* Vehiculo = nullptr;
    LookupBox* IdRuta = nullptr;
    CentreBox* idCD = nullptr;
    QLineEdit* Descripcion = nullptr;
    QPlainTextEdit* Notas = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;

    bool m_saved = false;
};

} // namespace despachos
