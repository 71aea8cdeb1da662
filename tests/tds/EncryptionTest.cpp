// TLS inside the pre-login, as a server with forced encryption offers it: FreeTDS's own tsql
// with "encryption = require" logs in and runs a call, a client that will not encrypt is turned
// away, and the program itself connects with ENCRYPTION=require and the test's certificate
// authority from its settings file, and refuses a server whose certificate that authority did
// not sign.

#include "DemoDatabase.h"
#include "HostTool.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "TestCertificate.h"
#include "tds/TdsChannels.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

class Encryption : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        ASSERT_TRUE(m_certificate.isValid());
    }
    // A server with the certificate that refuses a client that will not encrypt.
    std::unique_ptr<TdsTestServer> forcedServer() {
        tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
        try {
            settings.tls = std::make_shared<tds::TlsContext>(
                QFile::encodeName(m_certificate.certificatePath()).toStdString(),
                QFile::encodeName(m_certificate.keyPath()).toStdString());
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
        settings.requireEncryption = true;
        return std::make_unique<TdsTestServer>(std::move(settings));
    }
    // tsql on `server` with the given encryption mode; its whole output.
    QString tsql(const TdsTestServer& server, const char* encryption, const QString& input) {
        QTemporaryDir dir;
        QFile conf(dir.filePath(QStringLiteral("freetds.conf")));
        EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(
            QStringLiteral("[despachos]\nhost = 127.0.0.1\nport = %1\ntds version = 7.4\nencryption = %2\n"
                           "ca file = %3\n")
                .arg(server.dataSource().section(u',', 1))
                .arg(QLatin1String(encryption), hostPath(m_certificate.certificatePath()))
                .toUtf8());
        conf.close();
        HostToolOptions options;
        options.input = input.toUtf8();
        options.environment = {{QStringLiteral("FREETDSCONF"), conf.fileName()}};
        options.mergeErrors = true;
        options.timeoutMs = 30000;
        const HostToolRun run =
            runHostTool(QStringLiteral("tsql"),
                        {QStringLiteral("-S"), QStringLiteral("despachos"), QStringLiteral("-U"),
                         QStringLiteral("nuv"), QStringLiteral("-P"), QStringLiteral("+-482915"),
                         QStringLiteral("-D"), QStringLiteral("BrevaliaOne")},
                        options);
        EXPECT_TRUE(run.finished) << "tsql (freetds-bin): " << run.failure.toStdString();
        return QString::fromUtf8(run.out);
    }

    // The settings file asks for encryption and trusts the authority in `caFile`.
    void trust(const QString& caFile) {
        IniFile ini = IniFile::load(m_demo.settingsPath());
        ini.setValue(QStringLiteral("ODBC"), QStringLiteral("ENCRYPTION"), QStringLiteral("require"));
        ini.setValue(QStringLiteral("ODBC"), QStringLiteral("CAFILE"), caFile);
        ini.setValue(QStringLiteral("ODBC"), QStringLiteral("ConnectTimeout"), QStringLiteral("5"));
        ASSERT_TRUE(ini.save(m_demo.settingsPath()));
    }

    DemoDatabase m_demo;
    TestCertificate m_certificate{QStringLiteral("servidor")};
    ScopedScriptedUi m_ui;
};

TEST_F(Encryption, TsqlThatRequiresEncryptionRunsACall) {
    auto server = forcedServer();
    ASSERT_TRUE(server->isValid());
    const RowSet expected = m_demo.execute(QStringLiteral("Exec nuvGetDespachos @OPCION='C', @IdCD=1"));
    ASSERT_GT(expected.rowCount(), 0);
    const QString output =
        tsql(*server, "require", QStringLiteral("Exec nuvGetDespachos @OPCION='C', @IdCD=1\ngo\nquit\n"));
    EXPECT_TRUE(output.contains(QStringLiteral("(%1 rows affected)").arg(expected.rowCount())))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("(return status = 0)"))) << output.toStdString();
}

TEST_F(Encryption, ClientThatWillNotEncryptIsTurnedAway) {
    auto server = forcedServer();
    ASSERT_TRUE(server->isValid());
    const QString output = tsql(*server, "off", QStringLiteral("SELECT IDVER FROM SYSDATA\ngo\nquit\n"));
    EXPECT_FALSE(output.contains(QLatin1String("1.0.0.250"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("problem connecting"))) << output.toStdString();
}

// The program's own road, ENCRYPTION and CAFILE read from its settings file.
TEST_F(Encryption, ClientConnectsWithTheTrustedAuthorityOnly) {
    if (const char* why = whyNoAuthorityFileForFreeTds())
        GTEST_SKIP() << why;
    auto server = forcedServer();
    ASSERT_TRUE(server->isValid());
    server->useAsMainConnection();
    TestCertificate stranger(QStringLiteral("otro"));
    ASSERT_TRUE(stranger.isValid());

    trust(m_certificate.certificatePath());
    ASSERT_TRUE(db().OpenDb(QString(), 0)) << m_ui.messageTexts().join(u'|').toStdString();
    RowSet rows = db().RunQuery(QStringLiteral("SELECT NOMCORP FROM SYSDATA"));
    EXPECT_EQ(rows.text(QStringLiteral("NOMCORP")), QStringLiteral("Distribuidora La Económica, S.A."));
    rows.close();
    db().CloseDb();
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();

    trust(stranger.certificatePath());
    EXPECT_FALSE(db().OpenDb(QString(), 0));
    EXPECT_EQ(m_ui.messages().size(), 1);
}

// With CAFILE the program's FreeTDS configuration names the authority for every server: a
// connection kept from one server must not be handed out for another.
TEST_F(Encryption, ConnectionKeptFromOneServerIsNotHandedOutForAnother) {
    if (const char* why = whyNoAuthorityFileForFreeTds())
        GTEST_SKIP() << why;
    auto first = forcedServer();
    auto second = forcedServer();
    ASSERT_TRUE(first->isValid());
    ASSERT_TRUE(second->isValid());
    trust(m_certificate.certificatePath());
    first->useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 0)) << m_ui.messageTexts().join(u'|').toStdString();
    db().CloseDb();

    second->useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 0)) << m_ui.messageTexts().join(u'|').toStdString();
    RowSet rows = db().RunQuery(QStringLiteral("SELECT IDVER FROM SYSDATA"));
    EXPECT_TRUE(rows.ok());
    rows.close();
    db().CloseDb();

    EXPECT_EQ(first->totals().logins, 1);
    EXPECT_EQ(second->totals().logins, 1);
}

} // namespace
} // namespace despachos::test
