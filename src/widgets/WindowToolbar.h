#pragma once

// The toolbar of a console, built from a table of its tools:
//
//     Toolbar1 = WindowToolbar(this, "Toolbar1", {{"Nuevo", "N", "Adicionar Carga", [this] { nuevo(); }},
//                                                 {"Salida", "S", "Menu Principal", [this] { close(); }}});

#include <QIcon>
#include <QList>
#include <QString>
#include <QToolBar> // the callers lay the toolbar out
#include <functional>

class QWidget;

namespace despachos {

struct ToolbarTool {
    QString caption;
    QString key; // the action's data, and its object name unless `name` gives one
    QString tip = {};
    // None: the tool stays disabled (and says `tip` when it is given).
    std::function<void()> action = {};
    QIcon icon = {};
    QString name = {};
    bool separatorAfter = false;
};

// How the tools show: text only, or a large icon over the caption and fixed in place.
enum class ToolbarLook { TextOnly, IconsOverText };

// A toolbar of `window` named `name` with one action per tool, in order. Tab reaches its tools. A
// tool without a tip has none (not its caption again): none shows, none is read out.
QToolBar* WindowToolbar(QWidget* window, const QString& name, const QList<ToolbarTool>& tools,
                        ToolbarLook look = ToolbarLook::TextOnly);

// Lets Tab reach every button of the toolbar, those added later too: a toolbar's buttons take no
// focus of their own, which leaves a window's tools to the mouse.
void MakeReachableByTab(QToolBar* toolbar);

// A window shown without a control chosen for the focus starts on its first control outside its
// toolbars (its list or first field), where it would start if its tools took no focus.
void StartFocusPastToolbars(QWidget* window);

} // namespace despachos
