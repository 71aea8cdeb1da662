#pragma once

// The main connection for the length of one window operation. The scope opens the connection
// when it is made and closes it however the operation ends, early returns included; a failed
// open has been shown with the driver's text and the scope tests false:
//
//     DbScope scope;                      // busy cursor while it lives
//     if (!scope)
//         return;
//     RowSet rows = scope.query(DespachosCalls::TripsOfCentre(idCD));
//     while (rows.ok() && !rows.eof()) { ...; rows.moveNext(); }
//
// Rows of a query are read inside the scope: a server-side cursor ends with the connection.
// Commands and queries that fail show the database's text, as the gateway does.

#include "core/BusyCursor.h"
#include "core/DbGateway.h"

#include <QString>
#include <optional>

namespace despachos {

class DbScope {
public:
    enum class Cursor { Busy, Unchanged };

    // The cursor place ("S": rows as they are read) and time-out are the gateway's; the login
    // opens with its own, every other operation with the defaults. A program that holds a
    // gateway of its own (despachos-report) passes it.
    explicit DbScope(Cursor cursor = Cursor::Busy, const QString& cursorPlace = QString(),
                     int timeoutSeconds = 0, DbGateway& gateway = db());
    ~DbScope();
    DbScope(const DbScope&) = delete;
    DbScope& operator=(const DbScope&) = delete;

    bool isOpen() const { return m_open; }
    explicit operator bool() const { return m_open; }

    // A scope that did not open answers an empty RowSet that is !ok() and a command that failed.
    RowSet query(const QString& text);
    bool command(const QString& text);
    // A failed command is not shown; its text is given back in *error (see DbGateway::TryCommand).
    bool tryCommand(const QString& text, QString* error);
    // The first row's column as text; empty text when the query failed or gave no rows.
    QString firstText(const QString& text, const QString& column);

    // Whether the scope did not open, or any of its queries and commands failed: a window that
    // reads several things on opening tells the user instead of showing part of them.
    bool failed() const { return !m_open || m_failed; }
    // Whether the last failure lost its answer with the link to the server: the command may or
    // may not have been done, and what the database holds has to be read again to know.
    bool answerLost() const { return m_answerLost; }

private:
    bool noteOutcome(bool done);

    std::optional<BusyCursor> m_busy;
    DbGateway& m_gateway;
    bool m_open = false;
    bool m_failed = false;
    bool m_answerLost = false;
};

} // namespace despachos
