#pragma once

// Windows that a window of a folder above them opens by name. A folder may only use the folders
// above it, yet the invoice assignment (dispatch) opens the filter dialog and the route window
// (reports); the folder that owns such a window registers it, and main() calls that
// registration at start-up (tests call it themselves):
//
//     registerWindow("zFiltro", [] { return &zFiltro::instance(); });     // reports
//     if (AppWindow* dialog = registeredWindow("zFiltro"))              // dispatch
//         openChild(dialog);

#include <QString>
#include <functional>

namespace despachos {

class AppWindow;

// Gives the window, created on first use and reused afterwards.
using WindowFactory = std::function<AppWindow*()>;

// An empty factory takes the name away again.
void registerWindow(const QString& name, WindowFactory factory);

// The window registered under the name, or nullptr when none is.
AppWindow* registeredWindow(const QString& name);

} // namespace despachos
