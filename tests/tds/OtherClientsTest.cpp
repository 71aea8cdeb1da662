// Clients the project did not write, with their usual calls, against the protocol test server:
// pytds (python3-tds) with its default settings, which opens a transaction of its own and calls
// procedures and parameterised statements by RPC, and tedious (npm) speaking TDS 7.1.

#include "DemoDatabase.h"
#include "TdsTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

struct ProcessRun {
    int code = -1;
    QString out;
};

ProcessRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int waitMs = 60000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProcessRun outcome;
    if (!process.waitForStarted()) {
        outcome.out = program + QStringLiteral(" did not start");
        return outcome;
    }
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        outcome.out = program + QStringLiteral(" did not end");
        return outcome;
    }
    outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.out = QString::fromUtf8(process.readAll());
    return outcome;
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
                                 {QStringLiteral(DESPACHOS_CLIENTS_DIR "/pytds_client.py"), port()},
                                 QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(pytds.code, 0) << pytds.out.toStdString();
    EXPECT_TRUE(pytds.out.contains(QLatin1String("batch 1.0.0.250"))) << pytds.out.toStdString();
    EXPECT_TRUE(pytds.out.contains(QStringLiteral("rpc %1").arg(m_trips))) << pytds.out.toStdString();
    EXPECT_TRUE(pytds.out.contains(QStringLiteral("parameters Distribuidora La Económica, S.A.")))
        << pytds.out.toStdString();
}

TEST_F(OtherClients, TediousWithTds71) {
    // tedious is installed once into the build folder, at the version the tests were written for.
    const QString folder = QStringLiteral(DESPACHOS_NODE_DIR);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!QFile::exists(folder + QStringLiteral("/node_modules/tedious/package.json"))) {
        QDir().mkpath(folder);
        const ProcessRun install =
            run(QStringLiteral("npm"),
                {QStringLiteral("install"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                 QStringLiteral("--prefix"), folder, QStringLiteral("tedious@18.6.2")},
                environment, 300000);
        ASSERT_EQ(install.code, 0) << "npm could not install tedious: " << install.out.toStdString();
    }
    QProcessEnvironment withModules = environment;
    withModules.insert(QStringLiteral("NODE_PATH"), folder + QStringLiteral("/node_modules"));
    const ProcessRun tedious =
        run(QStringLiteral("node"), {QStringLiteral(DESPACHOS_CLIENTS_DIR "/tedious_client.js"), port()},
            withModules);
    EXPECT_EQ(tedious.code, 0) << tedious.out.toStdString();
    EXPECT_TRUE(tedious.out.contains(QStringLiteral("rpc %1").arg(m_trips))) << tedious.out.toStdString();
    EXPECT_TRUE(tedious.out.contains(QLatin1String("batch 1.0.0.250"))) << tedious.out.toStdString();
}

} // namespace
} // namespace despachos::test
