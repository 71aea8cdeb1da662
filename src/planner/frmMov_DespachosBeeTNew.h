#pragma once

// "Generacion de Plan de Despachos BeeTrack": creates a load for a distribution centre with a
// description of 5 to 50 characters; the database gives it its number. After "Grabar" the window
// closes and the contents window takes its place on the new load, titled with the description;
// the console that opened it stays disabled until the contents window closes:
//
//     void nuevo() { openChild(&frmMov_DespachosBeeTNew::instance()); }
//
// Closed without a save, the window gives the console back, enabled and focused.

#include "widgets/AppWindow.h"

class QLineEdit;
class QPushButton;

namespace despachos {

class CentreBox;

class frmMov_DespachosBeeTNew : public AppWindow {
    Q_OBJECT

public:
    explicit frmMov_DespachosBeeTNew(QWidget* parent = nullptr);

    // The program's one new-load window, created on first use.
    static frmMov_DespachosBeeTNew& instance();

protected:
    void onOpening() override;
    bool onClosing() override;

private:
    void grabar();

    CentreBox* idCD = nullptr;
    QLineEdit* Descripcion = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;
    // The load has been stored: the contents window takes over from this one.
    bool m_saved = false;
};

} // namespace despachos
