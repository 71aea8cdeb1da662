#pragma once

// "Filtros": narrows a check-box grid by one column. The window that owns the grid opens it as
// its child on the grid, and the column and row under the mouse when the filter menu was asked
// for; "Filtrar" hides the rows whose cell does not match a date range, a text or a check mark,
// by the kind of the column, and marks the column's header with "[F]":
//
//     zFiltro::Filtrar(this, {vsData, column, row});
//
// However it closes, the window that opened it is enabled and focused again.

#include "widgets/AppWindow.h"
#include "widgets/CheckGrid.h"

#include <QPointer>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace despachos {

// What the dialog works on: the grid, and the cell under the mouse when the filter was asked
// for (rows and columns of the grid's model; -1 for the header row or the fixed first column).
struct FilterTarget {
    QPointer<CheckGrid> FilterGrid;
    int FilterColumn = -1;
    int FilterRow = -1;
};

class zFiltro : public AppWindow {
    Q_OBJECT

public:
    explicit zFiltro(QWidget* parent = nullptr);

    // The program's one filter dialog, created on first use.
    static zFiltro& instance();

    // Opens the dialog on the target as the caller's child.
    static void Filtrar(AppWindow* caller, const FilterTarget& target);

    // What the next opening works on. A caller that shows the dialog by itself, not as its
    // child, waits disabled all the same and is given back on closing.
    void setTarget(AppWindow* caller, const FilterTarget& target);

protected:
    void onOpening() override;
    bool onClosing() override;

private:
    // Each opening starts afresh: dates on today, the tab of the column's kind, the text box
    // holding the text of the cell the filter was asked on (else of the grid's current cell).
    void abrir();
    // "Filtrar": hides the rows that do not match, marks the column, closes.
    void filtrar();

    QTabWidget* SSTab1 = nullptr;
    QDateEdit* fInicial = nullptr;
    QDateEdit* fFinal = nullptr;
    QLineEdit* Texto = nullptr;
    QRadioButton* opT = nullptr;
    QRadioButton* opF = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;

    FilterTarget m_target;
    QPointer<AppWindow> m_caller;
    bool m_givesBackCaller = false;
};

} // namespace despachos
