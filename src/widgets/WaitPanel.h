#pragma once

// What the user sees while the program waits for the database longer than half a second
// (DbWait.h): a panel at the foot of the active window that says what is waited for and the
// seconds passed ("Esperando la respuesta del servidor SERVIDOR… 3 s"), with "Cancelar" (Escape
// too), which ends the wait at once. The panel is the one thing that takes the user's input
// during a wait; it takes no focus, so the window's own controls are left as they were, and a
// screen reader hears it as an alert when it shows.
//
//     ShowDatabaseWaits();    // once; AppWindow does it for every window

#include "core/DbWait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QFrame;
class QLabel;
class QTimer;

namespace despachos {

class WaitPanel final : public WaitView {
public:
    void show(const QString& what, qint64 startedMs) override;
    void hide() override;
    bool takesInput(const QObject* receiver) const override;

    // The panel on screen, nullptr when none (tests look at it).
    static QFrame* current();

private:
    void update();

    QPointer<QFrame> m_panel;
    QPointer<QLabel> m_text;
    QPointer<QTimer> m_ticks;
    QString m_what;
    QElapsedTimer m_clock;
    qint64 m_startedMs = 0;
};

// Installs the program's wait panel as the database waits' view (once).
void ShowDatabaseWaits();

} // namespace despachos
