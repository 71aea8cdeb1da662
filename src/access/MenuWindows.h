#pragma once

// The option codes of the main menu and the window each one opens. The table of codes, window
// names and titles is fixed here; a window joins it when its folder registers a factory, which
// main() does at start-up (a folder above the windows cannot name them):
//
//     registerMenuWindow("DM1", [] { return &frmMov_DespachosCon::instance(); });
//
// A code of the table without a registered window, like a code the table does not know, opens
// nothing: the menu shows itself again at once.

#include <QList>
#include <QString>
#include <functional>

namespace despachos {

class AppWindow;

// Gives the option's window, created on first use and reused afterwards.
using MenuWindowFactory = std::function<AppWindow*()>;

struct MenuWindowEntry {
    QString code;       // option code, e.g. "DM1"
    QString windowName; // class and object name of the window, e.g. "frmMov_DespachosCon"
    QString title;      // the window's title, e.g. "Generación e Impresión de Despachos"
};

// Every code of the menu, in the table's order.
const QList<MenuWindowEntry>& MenuWindowTable();

// The table's entry of a code (exact comparison), or nullptr.
const MenuWindowEntry* findMenuWindowEntry(const QString& code);

// Gives a code of the table its window; an empty factory takes it away again. False (and
// nothing registered) for a code the table does not hold.
bool registerMenuWindow(const QString& code, const MenuWindowFactory& factory);

// The window of a code, titled from the table; nullptr for a code not in the table or without
// a registered window.
AppWindow* menuWindow(const QString& code);

} // namespace despachos
