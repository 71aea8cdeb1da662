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

#include <QString>

class QSqlError;

namespace despachos::OdbcErrorText {

// The driver's text of a failure, without the "[vendor][driver][SQL Server]" prefixes the driver
// manager puts before it, and without Qt's "Unknown error" when the driver said nothing.
QString driverText(const QSqlError& error);

// Whether a failed command lost its answer with the link (the driver's states for a broken link
// or a time-out, FreeTDS's numbers and texts for them): it may or may not have been done.
bool answerLost(const QSqlError& error);
// Whether the driver's text says the command was cancelled at the program's request.
bool cancelled(const QSqlError& error);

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
