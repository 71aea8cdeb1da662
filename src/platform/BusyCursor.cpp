/*
 * Shows the wait cursor for as long as the object lives.
 */
#include "platform/BusyCursor.h"

#include <QApplication>

namespace despachos {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace despachos
