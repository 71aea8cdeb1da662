#pragma once

// SQL Server through ODBC (Qt's ODBC driver; unixODBC and FreeTDS on Linux). The connection
// is DSN-less, built from the fixed catalog, login and password of the connection text and its
// data source: "host", "host,port" or "host\instance".
//
// Time-outs: a caller that gives one (the login's 10 seconds) bounds both the log-in and every
// command with it. A caller that asks for no limit (0, nearly every window and the reports) gets
// the finite ones of the settings file instead, section [ODBC]: ConnectTimeout for the log-in
// (15 seconds unless set) and QueryTimeout for each command (600 seconds unless set, room for
// the slowest report). The driver would otherwise wait for ever on a server that accepts and
// never answers. FreeTDS gives a command its time-out, then as long again for the server to
// acknowledge the cancel: it is given half of QueryTimeout, so that the configured figure is the
// whole wait.
//
// Encryption: [ODBC] ENCRYPTION (off, request or require; the driver's default when absent)
// travels in the connection text to FreeTDS; CAFILE (a PEM file of certificate authorities the
// server's certificate is checked against) in a FreeTDS configuration file of the program's own,
// named by FREETDSCONF, since FreeTDS takes it from nowhere else.
//
// Every connection pins its session to English with day-month-year dates before it is handed
// over: the command texts carry dates with English month names, which a login whose default
// language is another would refuse or read otherwise.

#include "core/DbGateway.h"
#include "core/OdbcPool.h"

#include <optional>

namespace despachos {

class OdbcBackend final : public DbBackend {
public:
    std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) override;
    // Logs in ahead, on a thread of its own, for the connection the login is about to ask for
    // (see OdbcPool::prepare); nothing when keeping connections is off.
    void prepare(const ConnectionOptions& options) override;

    // DESPACHOS_ODBC_DRIVER, else "FreeTDS".
    static QString driverName();
    struct Encryption {
        QString mode;   // "off", "request" or "require"; empty: the driver's default
        QString caFile; // empty: the system's certificate authorities
    };
    // [ODBC] ENCRYPTION and CAFILE of the settings file; a mode other than the three is dropped.
    static Encryption encryptionSettings();

    // The ODBC connection text for a data source; a time-out above 0 becomes the driver's
    // command time-out where the driver takes one in the connection text (FreeTDS), halved
    // because the driver waits as long again for the cancel.
    static QString odbcConnectionText(const QString& dataSource, int timeoutSeconds,
                                      const Encryption& encryption = {});
    // FreeTDS reads a certificate authority only from its configuration file: with CAFILE the
    // connection names the server by this section of a file of the program's own, whose text
    // freeTdsConfiguration gives (host, port or instance, encryption, the authority).
    static constexpr const char* FreeTdsSection = "despachos";
    static QString freeTdsConfiguration(const QString& dataSource, const Encryption& encryption);
    // Run once on every new connection.
    static constexpr const char* SessionSettingsText = "SET LANGUAGE us_english; SET DATEFORMAT dmy";
    // The connection options that bound the log-in and the connection to the time-out.
    static QString connectOptions(int timeoutSeconds);

    struct Timeouts {
        int loginSeconds = 0;
        int querySeconds = 0;
    };
    static constexpr int DefaultLoginTimeout = 15;
    static constexpr int DefaultQueryTimeout = 600;
    // The time-outs a connection opened with `timeoutSeconds` runs with (see above).
    static Timeouts timeoutsFor(int timeoutSeconds);

    // A connection through one of Qt's SQL drivers, read the way this backend reads: "S" rows
    // as they are read, otherwise all at once. The backend uses QODBC; tests use QSQLITE to
    // run the same reading code without a server.
    static std::unique_ptr<DbConnection> connectQtSql(const QString& qtDriver, const QString& databaseName,
                                                      const QString& connectOptions, bool serverCursor,
                                                      QString* error);

private:
    // What the settings file says of every connection, read once for each.
    struct Configuration {
        Timeouts timeouts;
        Encryption encryption;
        OdbcPool::Settings pool;
    };
    static Configuration readConfiguration();
    // The physical connection a data source asks for, with `loginSeconds` for its log-in.
    static std::optional<PhysicalLink::Settings> linkSettings(const QString& dataSource, int loginSeconds,
                                                              const Configuration& configuration,
                                                              QString* error);
};

} // namespace despachos
