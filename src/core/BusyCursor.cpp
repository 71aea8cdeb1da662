#include "core/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace despachos {

// A program without a graphical application (a command-line tool, the core tests) has no cursor.
BusyCursor::BusyCursor() : m_shown(qGuiApp != nullptr) {
    if (m_shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace despachos
