// A server certificate the client refuses is named, not left to FreeTDS's "Unable to connect to
// data source": a self-signed one, one from an authority the client does not trust, an expired
// one, one not yet valid and one for another host each give their own reason. First the probe on
// its own, then the login's road (the gateway's message) and despachos-report's error, where the
// reason comes on a line of its own before the driver's text. No password reaches a server whose
// certificate was refused: the probe stops after the handshake.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "TestCertificate.h"
#include "core/ServerCertificateCheck.h"
#include "tds/TdsChannels.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// The certificates of the cases: an authority the client trusts (CAFILE), one it does not, and
// the servers' certificates they sign.
struct Certificates {
    // The only authority the client trusts: its certificate path is the CAFILE given to both the
    // probe and the settings file, so only certificates it signs can verify.
    TestCertificate authority{QStringLiteral("autoridad"),
                              {.authority = true, .commonName = QStringLiteral("Autoridad de Despachos")}};
    // Signs only strangeIssuer; its common name is the one quoted in the expected "unknown issuer"
    // reason.
    TestCertificate strangeAuthority{QStringLiteral("ajena"),
                                     {.authority = true, .commonName = QStringLiteral("Autoridad ajena")}};
    // Default options and signed by the trusted authority, so this is the one case whose expected
    // reason is empty.
    TestCertificate good{QStringLiteral("servidor"), {}, &authority};
    // Constructed with no signer, and the case expects the self-signed reason for it.
    TestCertificate selfSigned{QStringLiteral("autofirmado")};
    TestCertificate strangeIssuer{QStringLiteral("de otra autoridad"), {}, &strangeAuthority};
    // Both validity offsets are negative, so the expected reason reads the expiry date back from
    // the certificate itself instead of computing it here.
    TestCertificate expired{QStringLiteral("vencido"), {.validFromDays = -30, .validToDays = -2}, &authority};
    TestCertificate notYetValid{
        QStringLiteral("futuro"), {.validFromDays = 3, .validToDays = 30}, &authority};
    TestCertificate otherHost{QStringLiteral("otro host"),
                              {.commonName = QStringLiteral("servidor.ejemplo"),
                               .alternativeNames = {QStringLiteral("DNS:servidor.ejemplo"),
                                                    QStringLiteral("DNS:despachos.ejemplo")}},
                              &authority};
};

// A moment as day/month/year in local time with zero-padded day and month, the form the expected
// date reasons are built in.
QString dayOf(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// One row of the case table; function pointers let the table be a constant global while each test
// resolves the certificates of its own fixture.
struct Fault {
    const char* name;
    const TestCertificate& (*certificate)(const Certificates&);
    // The reason expected; empty for a certificate that verifies.
    QString (*reason)(const Certificates&);
};

// The probe test runs these in this order; faultNamed looks rows up by the names given here.
const Fault Faults[] = {
    {"verifies", [](const Certificates& c) -> const TestCertificate& { return c.good; },
     [](const Certificates&) -> QString { return QString(); }},
    {"self-signed", [](const Certificates& c) -> const TestCertificate& { return c.selfSigned; },
     [](const Certificates& c) -> QString {
         return QStringLiteral("el certificado del servidor es autofirmado y no lo emitió ninguna autoridad "
                               "de confianza de ") +
                c.authority.certificatePath();
     }},
    {"unknown issuer", [](const Certificates& c) -> const TestCertificate& { return c.strangeIssuer; },
     [](const Certificates& c) -> QString {
         return QStringLiteral("el certificado del servidor lo emitió «Autoridad ajena», que no es una "
                               "autoridad de confianza de ") +
                c.authority.certificatePath();
     }},
    {"expired", [](const Certificates& c) -> const TestCertificate& { return c.expired; },
     [](const Certificates& c) -> QString {
         return QStringLiteral("el certificado del servidor venció el ") +
                dayOf(c.expired.certificate().expiryDate());
     }},
    {"not yet valid", [](const Certificates& c) -> const TestCertificate& { return c.notYetValid; },
     [](const Certificates& c) -> QString {
         return QStringLiteral("el certificado del servidor no es válido hasta el ") +
                dayOf(c.notYetValid.certificate().effectiveDate());
     }},
    {"other host", [](const Certificates& c) -> const TestCertificate& { return c.otherHost; },
     [](const Certificates&) -> QString {
         return QStringLiteral("el certificado del servidor es para servidor.ejemplo, despachos.ejemplo, no "
                               "para 127.0.0.1");
     }},
};

// The three faults the login and the report are shown with.
const char* const RoadFaults[] = {"self-signed", "expired", "other host"};

// Linear search by exact name; an unknown name throws logic_error, which makes the test fail
// rather than run with a wrong row.
const Fault& faultNamed(const char* name) {
    for (const Fault& fault : Faults)
        if (std::string_view(fault.name) == name)
            return fault;
    throw std::logic_error(name);
}

// Members are built in declaration order: the demo database first, then the certificates, then the
// scripted UI.
class CertificateFaults : public ::testing::Test {
protected:
    // A failed assertion here stops the test before any server is started with a certificate that
    // was not made.
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        for (const TestCertificate* certificate :
             {&m_certificates.authority, &m_certificates.strangeAuthority, &m_certificates.good,
              &m_certificates.selfSigned, &m_certificates.strangeIssuer, &m_certificates.expired,
              &m_certificates.notYetValid, &m_certificates.otherHost})
            ASSERT_TRUE(certificate->isValid());
    }

    // A server with forced encryption that shows `certificate`.
    std::unique_ptr<TdsTestServer> serverWith(const TestCertificate& certificate) {
        // Starts from the demo database's server settings; only TLS and forced encryption are
        // added.
        tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
        // If the TLS context cannot be built from the certificate and key files, the failure is
        // recorded and the server is still created.
        try {
            settings.tls = std::make_shared<tds::TlsContext>(
                QFile::encodeName(certificate.certificatePath()).toStdString(),
                QFile::encodeName(certificate.keyPath()).toStdString());
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
        // Forcing encryption makes the client negotiate TLS, so it always meets the certificate
        // under test.
        settings.requireEncryption = true;
        return std::make_unique<TdsTestServer>(std::move(settings));
    }

    ServerCertificateCheck::Server probeOf(const TdsTestServer& server) const {
        ServerCertificateCheck::Server probe;
        probe.host = QStringLiteral("127.0.0.1");
        probe.port = quint16(server.dataSource().section(u',', 1).toUShort());
        probe.caFile = m_certificates.authority.certificatePath();
        return probe;
    }

    // The settings file's [ODBC]: encryption required, the trusted authority, a short log-in.
    QString settingsText() const {
        // CRLF line ends; the five-second ConnectTimeout keeps a refused log-in short.
        return QStringLiteral("[ODBC]\r\nENCRYPTION=require\r\nCAFILE=%1\r\nConnectTimeout=5\r\n")
            .arg(m_certificates.authority.certificatePath());
    }

    DemoDatabase m_demo;
    Certificates m_certificates;
    ScopedScriptedUi m_ui;
};

// A fresh server per fault; stop() comes before totals() so the login count is read once the
// server has ended.
TEST_F(CertificateFaults, ProbeNamesEachFaultAndNothingForAGoodCertificate) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.name);
        auto server = serverWith(fault.certificate(m_certificates));
        ASSERT_TRUE(server->isValid());
        EXPECT_EQ(ServerCertificateCheck::refusalReason(probeOf(*server), 5), fault.reason(m_certificates));
        // The probe ends with the handshake: nothing is logged in.
        server->stop();
        EXPECT_EQ(server->totals().logins, 0);
    }
}

TEST_F(CertificateFaults, ProbeSaysNothingWithoutEncryptionOrWithoutAServer) {
    TdsTestServer plain(m_demo.databasePath());
    ASSERT_TRUE(plain.isValid());
    // A server without encryption gives no reason: there is no certificate to judge.
    EXPECT_EQ(ServerCertificateCheck::refusalReason(probeOf(plain), 5), QString());

    // Listening on port 0 takes a free port; closing it leaves nothing listening there, and an
    // unreachable server also gives no reason.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    ServerCertificateCheck::Server gone = probeOf(plain);
    gone.port = closed.serverPort();
    closed.close();
    EXPECT_EQ(ServerCertificateCheck::refusalReason(gone, 5), QString());
}

// The login's road: the gateway opens the main connection as the login does, with its 10 seconds.
TEST_F(CertificateFaults, LoginMessageNamesTheFaultBeforeTheDriverText) {
    // Skipped with the reason given when FreeTDS cannot be handed the authority file.
    if (const char* why = whyNoAuthorityFileForFreeTds())
        GTEST_SKIP() << why;
    {
        // Scoped so the file is closed and written before OpenDb reads it.
        QFile settings(m_demo.settingsPath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(settingsText().toUtf8());
    }
    // A good certificate first: the log-in must succeed with no message, showing the settings
    // themselves work before any fault is tried.
    auto trusted = serverWith(m_certificates.good);
    ASSERT_TRUE(trusted->isValid());
    trusted->useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 10)) << m_ui.messageTexts().join(u'|').toStdString();
    db().CloseDb();
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();

    for (const char* name : RoadFaults) {
        SCOPED_TRACE(name);
        const Fault& fault = faultNamed(name);
        auto server = serverWith(fault.certificate(m_certificates));
        ASSERT_TRUE(server->isValid());
        server->useAsMainConnection();
        // Cleared so that only this fault's message is counted.
        m_ui.clear();
        EXPECT_FALSE(db().OpenDb(QString(), 10));
        ASSERT_EQ(m_ui.messages().size(), 1);
        // The message must have the failure line first and the driver's text on the second line.
        const QStringList lines = m_ui.messages().first().text.split(u'\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.first(), ServerCertificateCheck::failureLine(fault.reason(m_certificates)));
        // The driver's own text follows.
        EXPECT_TRUE(lines.at(1).contains(QLatin1String("Unable to connect")))
            << lines.join(u'|').toStdString();
        server->stop();
        EXPECT_EQ(server->totals().logins, 0);
    }
}

TEST_F(CertificateFaults, ReportErrorNamesTheFault) {
    if (const char* why = whyNoAuthorityFileForFreeTds())
        GTEST_SKIP() << why;
    // The temporary folder holds the settings file, named through DESPACHOS_INI, and the PDF; the
    // offscreen platform lets the report run without a display.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("Orbe.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settingsText().toUtf8());
    }
    for (const char* name : RoadFaults) {
        SCOPED_TRACE(name);
        const Fault& fault = faultNamed(name);
        auto server = serverWith(fault.certificate(m_certificates));
        ASSERT_TRUE(server->isValid());
        const QString pdf = dir.filePath(QStringLiteral("despacho.pdf"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESPACHOS_INI"), ini);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(DESPACHOS_REPORT_EXE),
                      {QStringLiteral("despachos"), QStringLiteral("--source"), server->dataSource(),
                       QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--trip"),
                       QStringLiteral("1"), QStringLiteral("--pdf"), pdf});
        ASSERT_TRUE(process.waitForStarted());
        // Sixty seconds at most; a report still running is killed and waited for before the test
        // fails.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            FAIL() << "despachos-report did not end";
        }
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
        const QStringList lines = errors.split(u'\n');
        // The failure line with the program's prefix must appear as a whole line somewhere in the
        // error output, and the next line must carry the driver's text.
        const QString expected = QStringLiteral("despachos-report: ") +
                                 ServerCertificateCheck::failureLine(fault.reason(m_certificates));
        const qsizetype at = lines.indexOf(expected);
        ASSERT_GE(at, 0) << errors.toStdString();
        ASSERT_LT(at + 1, lines.size());
        EXPECT_TRUE(lines.at(at + 1).contains(QLatin1String("Unable to connect"))) << errors.toStdString();
        // A refused certificate must leave no PDF behind.
        EXPECT_FALSE(QFile::exists(pdf));
        server->stop();
        EXPECT_EQ(server->totals().logins, 0);
    }
}

} // namespace
} // namespace despachos::test
