#pragma once

// What the platform tests add to the shared window helpers: putting a bare window on screen as
// the active one.

#include "WindowTestSupport.h"

#include <QWidget>

namespace despachos::test {

inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return waitActive(window);
}

} // namespace despachos::test
