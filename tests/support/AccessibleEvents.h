#pragma once

// What the program tells a screen reader while the log lives: Qt's accessibility support is
// switched on, as a screen reader does, and every event sent through
// QAccessible::updateAccessibility is kept with the object and the child it names (nothing is
// handed on: the test platform has no screen reader).
//
//     const AccessibleEventLog log;
//     menu->popup(at);
//     EXPECT_EQ(log.namesOf(QAccessible::Focus, menu), QStringList{"Enviar a"});

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace despachos::test {

class AccessibleEventLog {
public:
    struct Entry {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
    };

    AccessibleEventLog();
    ~AccessibleEventLog();
    AccessibleEventLog(const AccessibleEventLog&) = delete;
    AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

    const QList<Entry>& entries() const { return m_entries; }

    // The names of what the events of `type` about `object` point at (the object itself, or its
    // child), in the order they were sent.
    QStringList namesOf(QAccessible::Event type, const QObject* object) const;

private:
    static void record(QAccessibleEvent* event);

    static AccessibleEventLog* s_log;
    QAccessible::UpdateHandler m_previous;
    QList<Entry> m_entries;
};

} // namespace despachos::test
