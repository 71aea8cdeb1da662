#pragma once

// Small helpers shared by the platform tests: letting queued work and window activation run,
// and typing text the way a keyboard does.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace despachos::test {

// Runs what the last steps queued: deferred calls, activations reported by the window system.
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Waits until the window system has made the window the active one. (QTest's own wait also
// accepts a dialog whose parent is still active.)
inline bool waitActive(QWidget* window) {
    const bool active = QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    settle();
    return active;
}

inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return waitActive(window);
}

// Sends each character as a key press and release carrying it as text, as a keyboard does
// (Latin-1 key codes are the code points of the capital letters).
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace despachos::test
