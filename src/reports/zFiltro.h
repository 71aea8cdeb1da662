#pragma once

// "Filtros": narrows a check-box grid by one column. The window that owns the grid fills
// filterTarget() (the grid, and the column and row under the mouse) and opens the dialog as its
// child; "Filtrar" hides the rows whose cell does not match a date range, a text or a check
// mark, by the kind of the column, and marks the column's header with "[F]":
//
//     FilterTarget& target = filterTarget();
//     target.FilterGrid = vsData;
//     target.FilterColumn = column;
//     target.FilterRow = row;
//     lookupRequest().CallerForm = this;
//     openChild(registeredWindow("zFiltro"));
//
// However it closes, the window that opened it is enabled and focused again.

#include "platform/AppWindow.h"
#include "platform/CheckGrid.h"

#include <QPointer>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace despachos {

class zFiltro : public AppWindow {
    Q_OBJECT

public:
    explicit zFiltro(QWidget* parent = nullptr);

    // The program's one filter dialog, created on first use.
    static zFiltro& instance();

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

    // The filter target as it stood when the dialog opened.
    QPointer<CheckGrid> m_grid;
    int m_column = -1;
    QPointer<AppWindow> m_caller;
    bool m_givesBackCaller = false;
};

} // namespace despachos
