#pragma once

// The main menu, the hub of the module after login: the suite's menu folders on one side, the
// options of the chosen folder (or of a search) on the other. Choosing an option asks the
// database for permission, hides the menu and opens the option's window, which shows the menu
// again when it closes. The user keeps favourites in the folder "FV". Closing the menu ends the
// program.

#include "widgets/AppWindow.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QStatusBar;
class QTimer;

namespace despachos {

class ReportList;

class frmMenu : public AppWindow {
    Q_OBJECT

public:
    explicit frmMenu(QWidget* parent = nullptr);

    // The program's one main menu, created on first use (its folders are read then).
    static frmMenu& instance();

    // Panel 1 to 5 of the status bar SBMain: 1 user, 2 connection, 3 program version, 4 date,
    // 5 time (the last two keep themselves current).
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

    // The option's window in front (after the permission check); an option without a window
    // shows the menu again at once. What a left click on an option row does.
    // Returns the window opened, if any.
    AppWindow* abrirOpcion(int row);

protected:
    void onActivated() override;
    bool onClosing() override;

private:
    void cargarMenu();
    void abrirCarpeta(int row);
    void buscar();
    void mostrarOpciones(const QString& commandText);
    void opcionClicked(int row, Qt::MouseButton button, const QPoint& pressPosition);
    void agregarFavorito();
    void eliminarFavorito();
    void actualizarReloj();

    QLabel* pLogo = nullptr;
    QLabel* lEmpresa = nullptr;
    ReportList* lvMenu = nullptr;
    ReportList* lvOpciones = nullptr;
    QLineEdit* Consulta = nullptr;
    QStatusBar* SBMain = nullptr;
    QList<QLabel*> m_panels;
    QMenu* mnMain = nullptr;
    QAction* mnFavAgregar = nullptr;
    QAction* mnFavEliminar = nullptr;
    QTimer* m_clock = nullptr;
    // The folder whose options lvOpciones shows; empty for the results of a search.
    QString m_listedFolder;
};

} // namespace despachos
