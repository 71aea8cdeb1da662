#pragma once

// One log-in to SQL Server through ODBC: a connection of Qt's SQL module (its driver holds the
// ODBC connection handle) with the session settings run once after the log-in. What a link knows
// of its own health it asks of the driver (SQL_ATTR_CONNECTION_DEAD) or learns from a failed
// call; nothing here looks at the driver's socket.
//
//     std::unique_ptr<PhysicalLink> link = PhysicalLink::open(settings, &error);
//     OdbcStatement statement(link->connectionHandle());

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QThread;

namespace despachos {

class PhysicalLink {
public:
    struct Settings {
        QString qtDriver;       // "QODBC"
        QString databaseName;   // the driver's connection text
        QString connectOptions; // Qt's connection options (the log-in's time-out: not in the key)
        QString sessionText;    // run once after the log-in; empty: nothing
        QString trust;          // what a FreeTDS configuration adds to the text (the authority)
        int querySeconds = 0;   // each command's time-out (SQL_ATTR_QUERY_TIMEOUT); 0: the driver's
        QString server;         // the data source, as messages name it (not in the key)
    };
    // Logs in; nullptr with *error set (the driver's text, or the refusal of sessionText).
    static std::unique_ptr<PhysicalLink> open(const Settings& settings, QString* error);
    ~PhysicalLink();
    PhysicalLink(const PhysicalLink&) = delete;
    PhysicalLink& operator=(const PhysicalLink&) = delete;

    // The name of its connection in Qt's SQL module.
    const QString& name() const { return m_name; }
    // The ODBC connection handle (SQLHDBC) Qt's driver holds; nullptr under another of Qt's
    // drivers. It lives as long as the link.
    void* connectionHandle() const { return m_connection; }
    const Settings& settings() const { return m_settings; }
    // The pool's key: the same server, log-in and command time-out. How long the log-in itself
    // might wait does not matter once it is made.
    QString key() const { return keyOf(m_settings); }
    static QString keyOf(const Settings& settings);
    // Whether the driver knows the connection to be dead, and whether it failed in a way that
    // leaves it in doubt (broken), without a round trip.
    bool looksAlive() const;
    // Gives it to `thread`, from the thread that opened it: Qt's SQL module lets only the thread
    // its driver belongs to use a connection.
    void handTo(QThread* thread);

    // What the last use left behind (see OdbcPool).
    bool sessionChanged = false;
    bool mayHoldTransaction = false;
    bool broken = false;
    bool notKept = false; // logged in for one caller's own time-outs
    QElapsedTimer idle;

private:
    PhysicalLink(QString name, Settings settings, void* connection)
        : m_name(std::move(name)), m_settings(std::move(settings)), m_connection(connection) {}
    QString m_name;
    Settings m_settings;
    void* m_connection;
};

} // namespace despachos
