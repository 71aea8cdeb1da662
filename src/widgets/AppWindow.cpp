#include "widgets/AppWindow.h"

#include "core/DbWait.h"
#include "core/UiSeam.h"
#include "widgets/ControlNames.h"
#include "widgets/GridAccessible.h"
#include "widgets/ListExport.h"
#include "widgets/MenuAnnouncer.h"
#include "widgets/WaitPanel.h"
#include "widgets/WindowFit.h"
#include "widgets/WindowPlaces.h"
#include "widgets/WindowToolbar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace despachos {

namespace {

// The window of the program that is active, or was the last one active while the user works in
// a message box or in another program. Message boxes and dialogs never take this place.
QPointer<QWidget> g_current;

bool isProgramWindow(const QWidget* widget) {
    if (!widget->isWindow() || qobject_cast<const QDialog*>(widget))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// A window of the program is a window to a screen reader too: left to itself Qt exposes a plain
// widget that is a window as a client area ("filler"), which is no window to move between. Its
// name is its title, as a dialog's is.
QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    auto* window = qobject_cast<AppWindow*>(object);
    if (!window || className != QLatin1String(AppWindow::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(window, QAccessible::Window);
}

void exposeAsWindows() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(windowInterface);
    }
}

} // namespace

// Watches the activation of every window of the program, so that a take-over is recognised
// whoever caused it (the window system, a click, the code) and windows that are not AppWindows
// (a report preview) count as "another window" too.
class ActivationTracker : public QObject {
public:
    using QObject::QObject;

    static void ensureInstalled() {
        static QPointer<ActivationTracker> instance;
        if (!instance && qApp) {
            instance = new ActivationTracker(qApp);
            qApp->installEventFilter(instance);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::WindowActivate && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!isProgramWindow(window))
            return false;
        if (type == QEvent::Hide) {
            // A window closed or hidden by the program gives up its place; a minimised one keeps it.
            if (!event->spontaneous() && g_current == window)
                g_current = nullptr;
            return false;
        }
        auto* appWindow = qobject_cast<AppWindow*>(window);
        if (!appWindow) {
            g_current = window;
            return false;
        }
        if (appWindow->isEnabled()) {
            appWindow->takeOver();
        } else if (QWidget* front = appWindow->awaitedWindow()) {
            // A disabled window brought to the front sends the user to the window that keeps it disabled.
            front->raise();
            front->activateWindow();
        }
        return false;
    }
};

QWidget* CurrentProgramWindow() {
    return g_current && g_current->isVisible() ? g_current.data() : nullptr;
}

AppWindow::AppWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    ActivationTracker::ensureInstalled();
    exposeAsWindows();
    AnnouncePopupMenus();
    ExposeShownColumnsOnly();
    ShowDatabaseWaits();
}

AppWindow::~AppWindow() {
    // Deleted while open: the opener must not stay disabled for good.
    if (m_opener && isVisible() && !programEnding())
        giveBackOpener();
}

void AppWindow::openChild(AppWindow* child, ChildMode mode) {
    if (!child || child == this)
        return;
    if (child->isVisible() && child->m_opener == this) {
        child->raise();
        child->activateWindow();
        return;
    }
    child->m_opener = this;
    child->m_openedAs = mode;
    // A reused window may have been left disabled when it last closed (a first print disables
    // the window until its sheet is closed); it opens usable.
    child->setEnabled(true);
    if (mode == ChildMode::KeepOpenerEnabled) {
        m_childBeside = child;
    } else {
        m_child = child;
        m_focusBeforeChild = focusWidget();
        setEnabled(false);
    }
    child->restorePlace();
    if (!child->m_placed && mode != ChildMode::HideOpener) {
        child->m_placed = true;
        placeBelowHeader(child);
    }
    child->show();
    child->raise();
    child->activateWindow();
    if (mode == ChildMode::HideOpener)
        hide();
}

void AppWindow::passOpenerTo(AppWindow* successor) {
    if (!successor || successor == this)
        return;
    AppWindow* opener = m_opener;
    successor->m_opener = opener;
    successor->m_openedAs = m_openedAs;
    m_opener = nullptr;
    if (opener && opener->m_child == this)
        opener->m_child = successor;
    successor->show();
    successor->raise();
    successor->activateWindow();
}

void AppWindow::reactivate() {
    m_awaited = nullptr;
    setEnabled(true);
    if (isHidden())
        show();
    QTimer::singleShot(0, this, &AppWindow::comeBack);
}

void AppWindow::closeEvent(QCloseEvent* event) {
    if (programEnding()) {
        m_opened = false;
        RememberWindowPlace(this);
        event->accept();
        return;
    }
    // The child works for this window and gives the focus back to it: it closes first. The user
    // cannot close a window that waits for another one either; the program itself may (a
    // preview's end closes the windows that waited for it).
    QWidget* awaited = awaitedWindow();
    if (frontChild() || (awaited && event->spontaneous())) {
        awaited->raise();
        awaited->activateWindow();
        event->ignore();
        return;
    }
    // A child beside this window closes first as well: left open, it would go on working for a
    // window that is gone.
    if (AppWindow* beside = childBeside()) {
        QWidget* front = beside->awaitedWindow() ? beside->awaitedWindow() : beside;
        front->raise();
        front->activateWindow();
        event->ignore();
        return;
    }
    if (!onClosing()) {
        event->ignore();
        return;
    }
    event->accept();
    m_opened = false;
    RememberWindowPlace(this);
    // The close rules may have ended the program: then nobody is given back.
    if (!programEnding())
        giveBackOpener();
    emit closed();
}

void AppWindow::restorePlace() {
    if (m_placeRestored)
        return;
    m_placeRestored = true;
    m_placed = RestoreWindowPlace(this, m_placedByProgram) || m_placedByProgram;
    FitWindowToScreen(this);
}

void AppWindow::showEvent(QShowEvent* event) {
    if (!m_widthsKept) {
        m_widthsKept = true;
        restorePlace();
        KeepColumnWidths(this);
        OfferListExport(this);
        FinishControlNames(this);
        StartFocusPastToolbars(this);
    }
    if (!event->spontaneous() && !m_opened) {
        m_opened = true;
        onOpening();
    }
    QWidget::showEvent(event);
    // Shown by the program (not restored from the task bar): a take-over, even where the window
    // system is slow or unwilling to activate new windows. Queued so that it runs once the window
    // is on screen; the activation that follows is then not a second take-over.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &AppWindow::takeOver);
    // The window system's frame is known once the window is on screen: the window is fitted to the
    // screen again with it.
    if (!m_framedFit) {
        m_framedFit = true;
        QTimer::singleShot(0, this, [this] { FitWindowToScreen(this); });
    }
}

void AppWindow::takeOver() {
    // Nothing reloads in the middle of a command: the take-over waits until the command is over.
    if (DbWait::active()) {
        DbWait::afterWait(this, [this] { takeOver(); });
        return;
    }
    if (g_current == this || !isVisible() || !isEnabled())
        return;
    g_current = this;
    onActivated();
}

void AppWindow::comeBack() {
    if (DbWait::active()) {
        DbWait::afterWait(this, [this] { comeBack(); });
        return;
    }
    if (!isVisible() || !isEnabled())
        return;
    raise();
    activateWindow();
    QWidget* focus = m_focusBeforeChild;
    m_focusBeforeChild = nullptr;
    // Otherwise the window system's activation focuses the window's own focus widget.
    if (focus && focus->window() == this && focus->isEnabled() && focus->isVisibleTo(this))
        focus->setFocus(Qt::ActiveWindowFocusReason);
    takeOver();
}

void AppWindow::placeBelowHeader(AppWindow* child) const {
    int headerBottom = -1;
    for (const QAbstractItemView* list : findChildren<QAbstractItemView*>()) {
        if (list->window() == this && list->isVisibleTo(this)) {
            const int top = list->mapTo(this, QPoint(0, 0)).y();
            headerBottom = headerBottom < 0 ? top : qMin(headerBottom, top);
        }
    }
    if (headerBottom < 0) {
        const auto* banner = findChild<QWidget*>(QStringLiteral("lblBanner"));
        if (!banner || !banner->isVisibleTo(this))
            return;
        headerBottom = banner->mapTo(this, QPoint(0, banner->height())).y();
    }
    QPoint place = mapToGlobal(QPoint(0, headerBottom));
    if (const QScreen* screen = this->screen()) {
        // Kept on the screen, even where that covers part of the header.
        const QRect room = screen->availableGeometry();
        const QSize size = child->frameGeometry().size();
        place.setX(qBound(room.left(), place.x(), qMax(room.left(), room.right() - size.width())));
        place.setY(qBound(room.top(), place.y(), qMax(room.top(), room.bottom() - size.height())));
    }
    child->move(place);
}

void AppWindow::giveBackOpener() {
    QPointer<AppWindow> opener = m_opener;
    const ChildMode mode = m_openedAs;
    m_opener = nullptr;
    if (!opener)
        return;
    if (opener->m_child == this)
        opener->m_child = nullptr;
    // An opener that meanwhile opened another child stays as that child wants it.
    if (opener->m_child)
        return;
    opener->setEnabled(true);
    // Shown before this window disappears, so that the program never has no window on screen.
    if (mode == ChildMode::HideOpener)
        opener->show();
    QTimer::singleShot(0, opener, &AppWindow::comeBack);
}

void AppWindow::waitFor(QWidget* other) {
    setEnabled(false);
    m_awaited = other;
}

QWidget* AppWindow::awaitedWindow() const {
    const AppWindow* waiting = this;
    if (AppWindow* front = frontChild()) {
        if (!front->m_awaited || !front->m_awaited->isVisible())
            return front;
        waiting = front;
    }
    if (waiting->m_awaited && waiting->m_awaited->isVisible())
        return waiting->m_awaited;
    return nullptr;
}

AppWindow* AppWindow::childBeside() const {
    const bool open = m_childBeside && m_childBeside->isVisible() && m_childBeside->m_opener == this;
    return open ? m_childBeside.data() : nullptr;
}

AppWindow* AppWindow::frontChild() const {
    AppWindow* front = nullptr;
    for (AppWindow* child = m_child; child && child->isVisible(); child = child->m_child)
        front = child;
    return front;
}

} // namespace despachos
