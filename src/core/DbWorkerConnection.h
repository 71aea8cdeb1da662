#pragma once

// A connection as the window's thread holds it. The connection itself lives on the database's
// thread (DbWorker): it is opened, used and closed there, and each command, and each block of a
// cursor's rows, is sent there and waited for with DbWait, so that the window goes on painting.
// When the user gives up waiting ("Cancelar"), the command fails at once as a lost answer (it
// went out and may or may not have been done); the connection, now in doubt, is asked to end
// its command (DbConnection::cancel), is never used again and is closed on its thread once its
// command is over. That thread is given up (DbWorker::giveUp): the connections opened from then
// on live on a new one, so that the next command does not wait for the driver to let go.
//
//     std::unique_ptr<DbConnection> connection = connectOnWorker(
//         [&backend, options](QString* error) { return backend.connect(options, error); }, server, &error);
//     RowSet rows = connection->execute(text, &error);   // waited for in the window's event loop
//
// The gateway opens every connection this way (DbGateway::OpenDb, openConnection).

#include "core/DbGateway.h"

#include <QString>
#include <functional>
#include <memory>

namespace despachos {

using ConnectJob = std::function<std::unique_ptr<DbConnection>(QString* error)>;

// Runs `connect` on the database's thread and waits for it; `server` names what is waited for
// (WaitServer). nullptr with *error set when it failed, when
// the user gave up waiting (CancelledOpenMessage) or when another wait was under way. `connect`
// may run after the caller is gone: it must hold nothing of the caller's.
std::unique_ptr<DbConnection> connectOnWorker(ConnectJob connect, const QString& server, QString* error);

// The server a connection text names, as a wait shows it; empty for the embedded database.
QString WaitServer(const QString& connectionString);
// What a wait for a connection to `server` says: "Conectando con el servidor HOST".
QString ConnectingText(const QString& server);

// What the user is told after giving up waiting for a connection, and for a command.
QString CancelledOpenMessage();
QString CancelledCommandMessage();

} // namespace despachos
