#pragma once

// What the user is told when the ODBC driver fails: in Spanish first, naming the server and what
// happened, with the driver's own text after it as the detail (never "Unknown error"). The
// connection layer (OdbcBackend, OdbcConnection) builds every message of its failures here; the
// gateway and the windows show them as they come.
//
//     "No se pudo conectar con el servidor SRV01: no responde.\n[driver's text]"
//     "No se pudieron leer los datos: se perdió la conexión con el servidor SRV01.\n..."
//     LostLinkMessage() + "\n..."  (a command that may have changed data, its answer lost)

#include "core/ServerProbe.h"

#include <QList>
#include <QString>

class QSqlError;

namespace despachos::OdbcErrorText {

// What the driver said of a failed call: its diagnostic records in order (SQLGetDiagRec), and
// what the call was, for a driver that said nothing.
struct Diagnostics {
    struct Record {
        QString state; // the SQLSTATE, "08S01"
        int nativeError = 0;
        QString text;
    };
    QList<Record> records;
    QString call;
};

// The driver's text of a failure, one line per record, without the "[vendor][driver][SQL Server]"
// prefixes the driver manager puts before each, and without "Unknown error"; the call when the
// driver said nothing.
QString driverText(const Diagnostics& diagnostics);
// The same of a failure Qt's SQL module reports (the log-in and the session's settings).
QString driverText(const QSqlError& error);

// Whether a failed command lost its answer with the link (the driver's states for a broken link
// or a time-out, FreeTDS's numbers and texts for them): it may or may not have been done.
bool answerLost(const Diagnostics& diagnostics);

// A log-in that failed: why, in Spanish (no answer, refused, the server not found, the login
// refused), from what the program found itself trying the server's port (`reach`) or else from
// the driver's text; then the driver's text. (A refused certificate is told by
// ServerCertificateCheck::failureLine instead.)
QString connectFailed(const QString& server, const QString& driverText,
                      ServerProbe::Reach reach = ServerProbe::Reach::NotProbed);

// A command whose answer was lost with the link. A read says that the data could not be read; a
// command that may have changed data says that it is not known whether it was done
// (LostLinkMessage), since only a reading back can tell.
QString answerLostMessage(const QString& server, bool readOnly, const QString& driverText);
// A command ended by the caller's own time-out, `seconds`.
QString timedOut(const QString& server, bool readOnly, int seconds);

// Whether a command text only reads: one SELECT without INTO, or a call of a procedure whose name
// says it reads (nuvGet...). Anything else may change data.
bool readsOnly(const QString& commandText);

} // namespace despachos::OdbcErrorText
