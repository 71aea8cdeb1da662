/*
 * Shows and removes a panel at the foot of a window through the WaitView calls: show() builds a
 * frame holding a label and a Cancelar button, a one-second timer has update() rewrite the
 * seconds, and hide() hides the frame and has it deleted later. The QPointer members turn null
 * once the frame is gone, which update() and takesInput() rely on. ShowDatabaseWaits() makes the
 * one instance, keeps it in g_installed and hands it to DbWait; current() reads its panel.
 */
#include "widgets/WaitPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace despachos {

namespace {

// Null until ShowDatabaseWaits() runs, so current() gives nullptr before then.
WaitPanel* g_installed = nullptr;

// The window the user looks at: the active one, else the last shown window of the program that
// is in use (a window disabled while a child works would disable the panel's "Cancelar" too).
QWidget* windowInSight() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isEnabled())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Top-level windows are walked from the end of the list, and popups and tooltips are passed
    // over.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* window = *it;
        if (window->isVisible() && window->isEnabled() && window->windowType() != Qt::Popup &&
            window->windowType() != Qt::ToolTip)
            return window;
    }
    return nullptr;
}

} // namespace

void WaitPanel::show(const QString& what, qint64 startedMs) {
    // Any earlier panel goes first, so repeated calls never leave two panels.
    hide();
    QWidget* window = windowInSight();
    if (!window)
        return;
    m_what = what;
    // startedMs is the time already waited before the panel shows: 500 ms waited plus 2600 ms on
    // screen reads 3 s.
    m_startedMs = startedMs;
    m_clock.start();
    auto* panel = new QFrame(window);
    panel->setObjectName(QStringLiteral("pnlEspera"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setAccessibleName(QStringLiteral("Espera de la base de datos"));
    auto* layout = new QHBoxLayout(panel);
    m_text = new QLabel(panel);
    m_text->setObjectName(QStringLiteral("lblEspera"));
    layout->addWidget(m_text, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), panel);
    cancel->setObjectName(QStringLiteral("cmdCancelarEspera"));
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    cancel->setAccessibleDescription(QStringLiteral("Deja de esperar a la base de datos (Escape)"));
    // The window's controls keep the focus: the panel is clicked, or Escape is pressed.
    cancel->setFocusPolicy(Qt::NoFocus);
    // The button only calls DbWait::cancel(); the panel itself is not touched here.
    QObject::connect(cancel, &QPushButton::clicked, panel, [] { DbWait::cancel(); });
    layout->addWidget(cancel);
    m_panel = panel;
    // A child of the panel, so deleting the panel also deletes the timer and m_ticks turns null.
    m_ticks = new QTimer(panel);
    QObject::connect(m_ticks, &QTimer::timeout, panel, [this] { update(); });
    m_ticks->start(1000);
    // Filled in now so the size hint read below covers the text.
    update();
    // Half the window's width, widened to the hint but never past the window: an 800-px window
    // gives 400 with a 300-px hint and 500 with a 500-px hint.
    const int width = qMin(window->width(), qMax(panel->sizeHint().width(), window->width() / 2));
    const int height = panel->sizeHint().height();
    panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
    panel->show();
    panel->raise();
    QAccessibleEvent shown(panel, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}

void WaitPanel::update() {
    if (!m_text)
        return;
    // Integer division drops the fraction: 3999 ms shows 3 s.
    const qint64 seconds = (m_startedMs + m_clock.elapsed()) / 1000;
    m_text->setText(QStringLiteral("%1… %2 s").arg(m_what).arg(seconds));
    m_panel->setAccessibleDescription(m_text->text());
}

void WaitPanel::hide() {
    if (m_panel) {
        m_panel->hide();
        // deleteLater leaves the deletion to the event loop, so hide() may run while the panel's
        // own signals are being delivered.
        m_panel->deleteLater();
    }
    m_panel = nullptr;
}

bool WaitPanel::takesInput(const QObject* receiver) const {
    if (!m_panel || !receiver || !receiver->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(receiver);
    // Only the panel and widgets inside it count; with no panel nothing does.
    return widget == m_panel || m_panel->isAncestorOf(widget);
}

QFrame* WaitPanel::current() {
    return g_installed ? g_installed->m_panel.data() : nullptr;
}

void ShowDatabaseWaits() {
    // Later calls do nothing, so every window may call it.
    if (g_installed)
        return;
    g_installed = new WaitPanel;
    DbWait::setView(g_installed);
}

} // namespace despachos
