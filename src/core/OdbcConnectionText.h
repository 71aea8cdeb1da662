#pragma once

// What the program tells the ODBC driver when it logs in: the connection text (DSN-less, from the
// fixed catalog, login and password and the connection's data source: "host", "host,port" or
// "host\instance"), the connection attributes that bound the log-in, and the time-outs and
// encryption of the settings file. Whatever FreeTDS needs beside plain ODBC is here and only here.
//
// Time-outs: a caller that gives one (the login's 10 seconds) bounds its log-in with it. A caller
// that asks for no limit (0, nearly every window and the reports) gets the finite ones of the
// settings file instead, section [ODBC]: ConnectTimeout for the log-in (15 seconds unless set) and
// QueryTimeout for each command (600 seconds unless set, room for the slowest report). The driver
// would otherwise wait for ever on a server that accepts and never answers. The command time-out
// reaches the driver as SQL_ATTR_QUERY_TIMEOUT on the connection (the default of its statements,
// for a driver that takes it there) and, for FreeTDS, which takes it only at log-in, as its
// "Timeout" attribute: FreeTDS waits that long, then as long again for the server to acknowledge
// the cancel, so it is given half of QueryTimeout and the configured figure is the whole wait.
//
// Encryption: [ODBC] ENCRYPTION (off, request or require; the driver's default when absent)
// travels in the connection text to FreeTDS; CAFILE (a PEM file of certificate authorities the
// server's certificate is checked against) in a FreeTDS configuration file of the program's own,
// named by FREETDSCONF, since FreeTDS takes it from nowhere else. That file lives in a folder only
// the user can read, is readable by the user alone and is removed when the program ends.

#include <QString>
#include <utility>

namespace despachos::OdbcConnectionText {

// DESPACHOS_ODBC_DRIVER, else "FreeTDS".
QString driverName();
// Whether the driver is FreeTDS, which needs the few things beside plain ODBC said above.
bool isFreeTds();

struct Encryption {
    QString mode;   // "off", "request" or "require"; empty: the driver's default
    QString caFile; // empty: the system's certificate authorities
};
// [ODBC] ENCRYPTION and CAFILE of the settings file; a mode other than the three is dropped.
Encryption encryptionSettings();

// The ODBC connection text for a data source; a time-out above 0 becomes FreeTDS's command
// time-out, halved because the driver waits as long again for the cancel.
QString text(const QString& dataSource, int timeoutSeconds, const Encryption& encryption = {});

// FreeTDS reads a certificate authority only from its configuration file: with CAFILE the
// connection names the server by this section of a file of the program's own, whose text
// freeTdsConfiguration gives (host, port or instance, encryption, the authority).
inline constexpr const char* FreeTdsSection = "despachos";
QString freeTdsConfiguration(const QString& dataSource, const Encryption& encryption);
// Writes that file when the settings name an authority and the driver is FreeTDS, and points
// FREETDSCONF at it. False with *error set when it cannot be written.
bool writeFreeTdsConfiguration(const QString& dataSource, const Encryption& encryption, QString* error);
// Where that file is written: a folder of the user's own (the runtime folder, else a private
// temporary folder), removed with its content when the program ends.
QString freeTdsConfigurationPath();

// Run once on every new connection: the command texts carry dates with English month names,
// which a login whose default language is another would refuse or read otherwise.
inline constexpr const char* SessionSettingsText = "SET LANGUAGE us_english; SET DATEFORMAT dmy";

// Qt's connection options that bound the log-in and the connection to the time-out (none for 0).
QString connectOptions(int timeoutSeconds);
// The log-in's bound alone (SQL_ATTR_LOGIN_TIMEOUT), for a connection that is kept: FreeTDS takes
// SQL_ATTR_CONNECTION_TIMEOUT as a bound on every later wait of the connection as well.
QString loginOptions(int timeoutSeconds);

struct Timeouts {
    int loginSeconds = 0;
    int querySeconds = 0;
};
inline constexpr int DefaultLoginTimeout = 15;
inline constexpr int DefaultQueryTimeout = 600;
// The time-outs a connection opened with `timeoutSeconds` runs with (see above).
Timeouts timeoutsFor(int timeoutSeconds);

// "host,port" as the connection catalogue keeps it: the host (with any "\instance") and the port.
std::pair<QString, QString> hostAndPort(const QString& dataSource);

} // namespace despachos::OdbcConnectionText
