#pragma once

// Test fixture: the SQL Server protocol test server over a suite database file, listening on a
// free loopback port, and the settings the ODBC road needs. Programs that use it link
// despachos_tds.
//
// Usage: TdsTestServer server(demo.databasePath()); server.useAsMainConnection(); the gateway
// then goes through Qt's ODBC driver, unixODBC and FreeTDS to this server.

#include "HostTool.h"
#include "core/DbGateway.h"
#include "core/DbWait.h"
#include "core/DbWorker.h"
#include "core/IniFile.h"
#include "core/OdbcBackend.h"
#include "core/OdbcPool.h"
#include "core/RunContext.h"
#include "tds/TdsServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace despachos::test {

// Why a test of an authority file (CAFILE) on the program's own road through FreeTDS cannot run
// here, or nullptr: under wine the program names its FreeTDS settings file, and the authority in
// it, by Windows paths, which wine's ODBC hands as they are to this machine's FreeTDS.
inline const char* whyNoAuthorityFileForFreeTds() {
    return underWine() ? "wine hands the Windows paths of the FreeTDS settings file and its CAFILE to this "
                         "machine's FreeTDS, which cannot open them"
                       : nullptr;
}

class TdsTestServer {
public:
    explicit TdsTestServer(const QString& databasePath) : TdsTestServer(settingsFor(databasePath)) {}
    explicit TdsTestServer(tds::ServerSettings settings) {
        try {
            m_server = std::make_unique<tds::TdsServer>(std::move(settings));
            m_server->listen("127.0.0.1", 0);
            m_server->start();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the test server did not start: " << e.what();
            m_server.reset();
        }
    }

    bool isValid() const { return m_server != nullptr; }
    tds::TdsServer& server() { return *m_server; }
    // "127.0.0.1,PORT": the server of a connection entry.
    QString dataSource() const { return QStringLiteral("127.0.0.1,%1").arg(m_server ? m_server->port() : 0); }
    void useAsMainConnection() const { runContext().MainConnectionString = connectionTextFor(dataSource()); }
    // The logins and requests every session so far received, added up.
    tds::SessionCounts totals() const {
        tds::SessionCounts sum;
        if (m_server)
            for (const tds::SessionCounts& session : m_server->counts()) {
                sum.logins += session.logins;
                sum.requests += session.requests;
            }
        return sum;
    }
    // Whether a client on the program's own road (Qt's ODBC driver, unixODBC, FreeTDS) logs in
    // and gets its answer; why not in *error.
    bool servesAClient(QString* error) const {
        auto connection =
            OdbcBackend::connectQtSql(QStringLiteral("QODBC"), OdbcConnectionText::text(dataSource(), 10),
                                      OdbcConnectionText::connectOptions(10), false, error);
        if (connection == nullptr)
            return false;
        RowSet rows = connection->execute(QStringLiteral("SELECT IDVER FROM SYSDATA"), error);
        return rows.ok() && rows.text(QStringLiteral("IDVER")) == QStringLiteral("1.0.0.250");
    }
    void stop() {
        if (m_server)
            m_server->stop();
    }

    // Closes the connections the gateway keeps, on the database's thread where they live, once
    // every command still under way there is over (stop() ends one the server never answers).
    static void clearKeptConnections() {
        const QDeadlineTimer deadline(30000);
        while (DbWorker::instance().busy() && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_FALSE(DbWorker::instance().busy());
        DbWait::run(QString(), [] { OdbcPool::instance().clear(); });
    }

    // Writes the ODBC time-outs into the settings file at `settingsPath` (0 leaves a key out).
    static void writeTimeouts(const QString& settingsPath, int connectSeconds, int querySeconds) {
        IniFile ini = IniFile::load(settingsPath);
        if (connectSeconds > 0)
            ini.setValue(QStringLiteral("ODBC"), QStringLiteral("ConnectTimeout"),
                         QString::number(connectSeconds));
        if (querySeconds > 0)
            ini.setValue(QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"),
                         QString::number(querySeconds));
        ASSERT_TRUE(ini.save(settingsPath));
    }

    static tds::ServerSettings settingsFor(const QString& databasePath) {
        tds::ServerSettings settings;
        settings.databasePath = QFile::encodeName(databasePath).toStdString();
        return settings;
    }

private:
    std::unique_ptr<tds::TdsServer> m_server;
};

} // namespace despachos::test
