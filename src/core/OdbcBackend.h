#pragma once

// SQL Server through ODBC (Qt's ODBC driver; unixODBC and FreeTDS on Linux, the platform's own
// SQL Server driver on Windows). This unit puts the pieces together for the gateway:
//
// - OdbcConnectionText: the connection text, the log-in's attributes, the settings' time-outs and
//   encryption, and what FreeTDS needs beside;
// - PhysicalLink (OdbcLink): one log-in and the session's settings;
// - OdbcPool: the log-ins kept between operations and the one made ahead;
// - OdbcConnection, OdbcStatement and OdbcResults: running a command on a statement of the
//   program's own, cancelling it, reading its results;
// - OdbcErrorText: what the user is told of a failure.
//
// Every connection logs in with the configured command time-out, so that the login window's
// connection (its own 10 seconds) is the one the menu goes on using: a caller's shorter time-out
// bounds its log-in through the connection options and each of its commands by cancelling it
// through the driver when the time passes.

#include "core/DbGateway.h"
#include "core/OdbcConnectionText.h"
#include "core/OdbcLink.h"
#include "core/OdbcPool.h"

#include <optional>

namespace despachos {

class OdbcBackend final : public DbBackend {
public:
    std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) override;
    // Logs in ahead, on a thread of its own, for the connection the login is about to ask for
    // (see OdbcPool::prepare); nothing when keeping connections is off.
    void prepare(const ConnectionOptions& options) override;

    // A connection logged in through Qt's SQL driver `qtDriver` (QODBC: another driver holds no
    // ODBC connection and is refused), read the way this backend reads: "S" rows as they are
    // read, otherwise all at once. Tests reach the protocol test server with it.
    static std::unique_ptr<DbConnection> connectQtSql(const QString& qtDriver, const QString& databaseName,
                                                      const QString& connectOptions, bool serverCursor,
                                                      QString* error);

private:
    // What the settings file says of every connection, read once for each.
    struct Configuration {
        OdbcConnectionText::Timeouts timeouts;
        OdbcConnectionText::Encryption encryption;
        OdbcPool::Settings pool;
    };
    static Configuration readConfiguration();
    // The physical connection a data source asks for, with `loginSeconds` for its log-in.
    static std::optional<PhysicalLink::Settings> linkSettings(const QString& dataSource, int loginSeconds,
                                                              const Configuration& configuration,
                                                              QString* error);
};

} // namespace despachos
