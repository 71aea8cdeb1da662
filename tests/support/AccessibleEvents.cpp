#include "AccessibleEvents.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace despachos::test {

namespace {

// Qt sends its accessibility events only while a screen reader has switched its support on,
// which the test platform never does: the switch is the platform's own.
void switchAccessibility(bool on) {
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility* accessibility = platform->accessibility())
            accessibility->setActive(on);
    }
}

} // namespace

AccessibleEventLog* AccessibleEventLog::s_log = nullptr;

AccessibleEventLog::AccessibleEventLog() : m_previous(QAccessible::installUpdateHandler(&record)) {
    s_log = this;
    switchAccessibility(true);
}

AccessibleEventLog::~AccessibleEventLog() {
    switchAccessibility(false);
    QAccessible::installUpdateHandler(m_previous);
    s_log = nullptr;
}

QStringList AccessibleEventLog::namesOf(QAccessible::Event type, const QObject* object) const {
    QStringList names;
    for (const Entry& entry : m_entries) {
        if (entry.type != type || entry.object != object)
            continue;
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(entry.object);
        if (told && entry.child >= 0)
            told = told->child(entry.child);
        names << (told ? told->text(QAccessible::Name) : QString());
    }
    return names;
}

void AccessibleEventLog::record(QAccessibleEvent* event) {
    if (s_log)
        s_log->m_entries.append({event->type(), event->object(), event->child()});
}

} // namespace despachos::test
