#pragma once

// "Cambiar Clave": the logged user changes their own password. Opened from the main menu (option
// "ZZZ"); when the login asked for a password reset, leaving without a change ends the program.

#include "widgets/AppWindow.h"

class QLineEdit;
class QPushButton;

namespace despachos {

class frmSys_Password : public AppWindow {
    Q_OBJECT

public:
    explicit frmSys_Password(QWidget* parent = nullptr);

    // The program's one password window, created on first use.
    static frmSys_Password& instance();

protected:
    bool onClosing() override;
    void onOpening() override;

private:
    void grabar();

    QLineEdit* cAnterior = nullptr;
    QLineEdit* cActual = nullptr;
    QLineEdit* cActual2 = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;
};

} // namespace despachos
