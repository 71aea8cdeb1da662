/*
 * Eats the rest of a double-click whose first click opened a window. SwallowRestOfDoubleClick
 * starts one guard, owned by the application and tracked by g_guard, that filters every
 * application event. It drops presses, double-clicks and releases on the opened window near the
 * first click within the interval; the release, or any mouse event outside those limits, removes
 * the filter and deletes the guard.
 */
#include "widgets/DoubleClickGuard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

namespace despachos {

namespace {

class DoubleClickGuard : public QObject {
public:
    DoubleClickGuard(QWidget* opened, const QPoint& clickedAt)
        : QObject(qApp), m_opened(opened), m_clickedAt(clickedAt) {
        m_since.start();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const QStyleHints* hints = QGuiApplication::styleHints();
        // Time is checked only when a mouse event arrives, so an idle guard stays until the next
        // one, which then ends it.
        const bool inTime = m_since.elapsed() <= hints->mouseDoubleClickInterval();
        const bool inPlace = (mouse->globalPosition().toPoint() - m_clickedAt).manhattanLength() <=
                             hints->mouseDoubleClickDistance();
        // A closed window (m_opened null) also ends the guard, and the event passes on untouched.
        if (!m_opened || !inTime || !inPlace || !inOpened(watched)) {
            finish();
            return QObject::eventFilter(watched, event);
        }
        // A click reaches its window twice on the way (the window system's window, then the
        // widget): both are dropped alike, and the release ends the double-click.
        if (type == QEvent::MouseButtonRelease)
            finish();
        return true;
    }

private:
    bool inOpened(QObject* watched) const {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget->window() == m_opened;
        // An object that is not a widget counts only if it is the opened window's QWindow.
        return watched == m_opened->windowHandle();
    }

    void finish() {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_opened;
    QPoint m_clickedAt;
    QElapsedTimer m_since;
};

QPointer<DoubleClickGuard> g_guard;

} // namespace

void SwallowRestOfDoubleClick(QWidget* opened, const QPoint& clickedAt) {
    if (!qApp || !opened)
        return;
    // A guard still in place is replaced, so at most one filter runs.
    delete g_guard;
    g_guard = new DoubleClickGuard(opened->window(), clickedAt);
}

} // namespace despachos
