// Clients the project did not write, with their usual calls, against the protocol test server:
// pytds (python3-tds) with its default settings, which opens a transaction of its own and calls
// procedures and parameterised statements by RPC, and tedious (npm) speaking TDS 7.1.

#include "DemoDatabase.h"
#include "HostTool.h"
#include "TdsTestServer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// The client's exit code (-1 when it did not run to its end) and its whole output.
struct ProcessRun {
    int code = -1;
    QString out;
};

ProcessRun run(const QString& program, const QStringList& arguments,
               const QList<std::pair<QString, QString>>& environment = {}, int waitMs = 60000) {
    HostToolOptions options;
    options.environment = environment;
    options.mergeErrors = true;
    options.timeoutMs = waitMs;
    const HostToolRun client = runHostTool(program, arguments, options);
    if (!client.finished)
        return {-1, client.failure + u'\n' + QString::fromUtf8(client.out)};
    return {client.code, QString::fromUtf8(client.out)};
}

class OtherClients : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        ASSERT_TRUE(m_server.isValid());
        const RowSet trips = m_demo.execute(QStringLiteral("Exec nuvGetDespachos @OPCION='C', @IdCD=1"));
        m_trips = trips.rowCount();
        ASSERT_GT(m_trips, 0);
    }
    QString port() const { return m_server.dataSource().section(u',', 1); }

    DemoDatabase m_demo;
    TdsTestServer m_server{m_demo.databasePath()};
    qsizetype m_trips = 0;
};

TEST_F(OtherClients, PytdsWithItsDefaultSettings) {
    const ProcessRun pytds = run(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral(DESPACHOS_CLIENTS_DIR "/pytds_client.py"), port()});
    EXPECT_EQ(pytds.code, 0) << pytds.out.toStdString();
    EXPECT_TRUE(pytds.out.contains(QLatin1String("batch 1.0.0.250"))) << pytds.out.toStdString();
    EXPECT_TRUE(pytds.out.contains(QStringLiteral("rpc %1").arg(m_trips))) << pytds.out.toStdString();
    EXPECT_TRUE(pytds.out.contains(QStringLiteral("parameters Distribuidora La Económica, S.A.")))
        << pytds.out.toStdString();
}

TEST_F(OtherClients, TediousWithTds71) {
    // tedious is installed once into the build folder, at the version the tests were written for.
    const QString folder = QStringLiteral(DESPACHOS_NODE_DIR);
    if (!QFile::exists(folder + QStringLiteral("/node_modules/tedious/package.json"))) {
        QDir().mkpath(folder);
        const ProcessRun install =
            run(QStringLiteral("npm"),
                {QStringLiteral("install"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                 QStringLiteral("--prefix"), folder, QStringLiteral("tedious@18.6.2")},
                {}, 300000);
        ASSERT_EQ(install.code, 0) << "npm could not install tedious: " << install.out.toStdString();
    }
    const ProcessRun tedious =
        run(QStringLiteral("node"), {QStringLiteral(DESPACHOS_CLIENTS_DIR "/tedious_client.js"), port()},
            {{QStringLiteral("NODE_PATH"), folder + QStringLiteral("/node_modules")}});
    EXPECT_EQ(tedious.code, 0) << tedious.out.toStdString();
    EXPECT_TRUE(tedious.out.contains(QStringLiteral("rpc %1").arg(m_trips))) << tedious.out.toStdString();
    EXPECT_TRUE(tedious.out.contains(QLatin1String("batch 1.0.0.250"))) << tedious.out.toStdString();
}

} // namespace
} // namespace despachos::test
