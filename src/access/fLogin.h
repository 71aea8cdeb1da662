#pragma once

// The login window, the first window the user sees: a connection ("Empresa") of the settings
// file, a user code and a password. A successful login fills the run context, loads the company
// settings, runs the version check, shows the main menu and closes this window for good. With
// the user, password and connection given on the command line the login happens by itself each
// time the window becomes active, once the window is on screen.

#include "widgets/AppWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace despachos {

class DropDown;

class fLogin : public AppWindow {
    Q_OBJECT

public:
    explicit fLogin(QWidget* parent = nullptr);

    // The program's one login window, created on first use.
    static fLogin& instance();

    // Reloads IdConexion from the settings file and chooses its first entry.
    void CargarConexiones();

    // The module label, set by start-up.
    void setModulo(const QString& text);

protected:
    bool event(QEvent* event) override;
    void onActivated() override;
    bool onClosing() override;

private:
    // The connection text of the entry at `position` of IdConexion.
    QString connectionTextAt(int position) const;
    void prepararConexion();
    // Fills the login with the command line's user, password and connection and logs in.
    void ingresarComoPideLaLinea();
    void ingresar();
    bool iniciarSesion();
    void salir();
    void administrarEmpresas();

    QLabel* Modulo = nullptr;
    QLineEdit* tUsuario = nullptr;
    QLineEdit* tClave = nullptr;
    DropDown* IdConexion = nullptr;
    QPushButton* cLogIn = nullptr;
    QPushButton* cEmpresas = nullptr;
    QPushButton* cSalir = nullptr;
    // Set once the menu has taken over: closing this window no longer ends the program.
    bool m_loggedIn = false;
    // The command line's login waits for this window to be on screen.
    bool m_autoLoginQueued = false;
    bool m_filling = false; // CargarConexiones is filling the list
    bool m_painted = false;
    // The first take-over came before the first paint: the log-in ahead waits for it.
    bool m_logInAheadAfterPaint = false;
};

} // namespace despachos
