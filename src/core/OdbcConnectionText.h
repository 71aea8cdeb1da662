#pragma once

// What the program tells the ODBC driver when it logs in: the connection text (DSN-less, from the
// fixed catalog, login and password and the connection's data source: "host", "host,port" or
// "host\instance"), the connection attributes that bound the log-in, and the time-outs and
// encryption of the settings file, each in the keywords of the driver in use. Whatever FreeTDS
// needs beside plain ODBC is here and only here.
//
// The driver: DESPACHOS_ODBC_DRIVER, else [ODBC] DRIVER of the settings file, else on Windows the
// newest installed of "ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server" and "SQL
// Server" (as the driver manager lists them, SQLDrivers), elsewhere "FreeTDS".
//
// Time-outs: a caller that gives one (the login's 10 seconds) bounds its log-in with it. A caller
// that asks for no limit (0, nearly every window and the reports) gets the finite ones of the
// settings file instead, section [ODBC]: ConnectTimeout for the log-in (15 seconds unless set) and
// QueryTimeout for each command (600 seconds unless set, room for the slowest report). The driver
// would otherwise wait for ever on a server that accepts and never answers. The log-in's bound is
// SQL_ATTR_LOGIN_TIMEOUT for every driver. The command time-out reaches the driver as
// SQL_ATTR_QUERY_TIMEOUT on the connection (the default of its statements, which Microsoft's
// drivers take) and, for FreeTDS, which takes it only at log-in, as its "Timeout" attribute:
// FreeTDS waits that long, then as long again for the server to acknowledge the cancel, so it is
// given half of QueryTimeout and the configured figure is the whole wait.
//
// Encryption: [ODBC] ENCRYPTION (off, request or require; the driver's default when absent) and
// CAFILE (a PEM file of the certificate authorities the server's certificate is checked against,
// or "system"). FreeTDS takes the mode in the connection text ("Encryption") and the authority
// only from a section of its configuration file (its ODBC driver has no attribute for it): a file
// of the program's own holding that section, named by FREETDSCONF, in a folder only the user can
// read, readable by the user alone and removed when the program ends. Microsoft's drivers take
// "Encrypt=yes;TrustServerCertificate=no" (the server's certificate checked against the system's
// authorities) or "Encrypt=no"; Driver 18 also takes a certificate file (ServerCertificate: the
// server's own certificate, matched exactly), given CAFILE; the old "SQL Server" driver takes
// "Encrypt" alone.

#include <QString>
#include <QStringList>
#include <utility>

namespace despachos::OdbcConnectionText {

// The driver in use (see above).
QString driverName();
// Whether the driver is FreeTDS, which needs the few things beside plain ODBC said above.
bool isFreeTds();
bool isFreeTds(const QString& driver);
// The drivers the driver manager has installed (SQLDrivers), by name.
QStringList installedDrivers();
// The driver to use when none is named: the first of `preferred` that is installed, else the
// last of `preferred`.
QString chooseDriver(const QStringList& installed, const QStringList& preferred);
// Microsoft's drivers on Windows, newest first; FreeTDS elsewhere.
QStringList preferredDrivers();

struct Encryption {
    QString mode;   // "off", "request" or "require"; empty: the driver's default
    QString caFile; // empty: the system's certificate authorities
};
// [ODBC] ENCRYPTION and CAFILE of the settings file; a mode other than the three is dropped.
Encryption encryptionSettings();

// The ODBC connection text for a data source, through `driver`; a time-out above 0 becomes
// FreeTDS's command time-out, halved because the driver waits as long again for the cancel.
QString text(const QString& driver, const QString& dataSource, int timeoutSeconds,
             const Encryption& encryption = {});
// The same through the driver in use.
QString text(const QString& dataSource, int timeoutSeconds, const Encryption& encryption = {});
// A value of a connection text as ODBC reads it: in braces when it holds a separator (";"), a
// brace or blanks at its ends, a closing brace inside doubled.
QString value(const QString& text);

// The text of the program's FreeTDS configuration: the section the connection text names when
// the settings name an authority, with the authority (and a named instance's name, which the
// connection text cannot give beside it).
QString freeTdsConfiguration(const QString& dataSource, const Encryption& encryption);
// Writes that file when the driver is FreeTDS and the settings name an authority, and points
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
