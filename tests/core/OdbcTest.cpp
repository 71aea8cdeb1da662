#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/IniFile.h"
#include "core/OdbcApi.h"
#include "core/OdbcBackend.h"
#include "core/OdbcStatement.h"
#include "core/RunContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;
using namespace despachos::test;

namespace {

// Restores DESPACHOS_ODBC_DRIVER after a test.
class DriverVariable {
public:
    DriverVariable()
        : m_wasSet(qEnvironmentVariableIsSet("DESPACHOS_ODBC_DRIVER")),
          m_value(qgetenv("DESPACHOS_ODBC_DRIVER")) {}
    ~DriverVariable() {
        if (m_wasSet)
            qputenv("DESPACHOS_ODBC_DRIVER", m_value);
        else
            qunsetenv("DESPACHOS_ODBC_DRIVER");
    }
    void set(const char* value) { qputenv("DESPACHOS_ODBC_DRIVER", value); }
    void unset() { qunsetenv("DESPACHOS_ODBC_DRIVER"); }

private:
    bool m_wasSet;
    QByteArray m_value;
};

struct TextCase {
    const char* dataSource;
    int timeout;
    const char* expected;
};

class OdbcTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(OdbcTexts, AreBuiltFromTheFixedValues) {
    DriverVariable driver;
    driver.set("FreeTDS");
    EXPECT_EQ(OdbcConnectionText::text(QString::fromLatin1(GetParam().dataSource), GetParam().timeout),
              QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Odbc, OdbcTexts,
    ::testing::Values(
        TextCase{"SRV01", 0,
                 "DRIVER={FreeTDS};SERVER=SRV01;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;TDS_Version=7.4;"
                 "ClientCharset=UTF-8"},
        TextCase{"10.0.0.5,1433", 10,
                 "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;"
                 "TDS_Version=7.4;ClientCharset=UTF-8;Timeout=5"},
        TextCase{"SRV02\\PRUEBAS", 0,
                 "DRIVER={FreeTDS};SERVER=SRV02\\PRUEBAS;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;TDS_"
                 "Version=7.4;ClientCharset=UTF-8"},
        TextCase{" SRV03 , 1500 ", 0,
                 "DRIVER={FreeTDS};SERVER=SRV03;PORT=1500;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;TDS_"
                 "Version=7.4;ClientCharset=UTF-8"}));

// The driver waits for a command, then as long again for the server to confirm its cancel: the
// configured figure is the whole wait.
TEST(Odbc, CommandTimeoutIsHalvedForTheDriver) {
    DriverVariable driver;
    driver.set("FreeTDS");
    for (const auto& [configured, given] : {std::pair{600, 300}, {3, 2}, {1, 1}})
        EXPECT_TRUE(OdbcConnectionText::text(QStringLiteral("SRV01"), configured)
                        .endsWith(QStringLiteral(";Timeout=%1").arg(given)))
            << configured;
}

// Each driver is told the server, the encryption and the time-out in its own keywords.
struct DriverTextCase {
    const char* driver;
    const char* dataSource;
    const char* mode;
    const char* caFile;
    int timeout;
    const char* expected;
};

class OdbcDriverTexts : public ::testing::TestWithParam<DriverTextCase> {};

TEST_P(OdbcDriverTexts, SpeakEachDriversOwnKeywords) {
    const DriverTextCase& c = GetParam();
    const OdbcConnectionText::Encryption encryption{QString::fromLatin1(c.mode),
                                                    QString::fromLatin1(c.caFile)};
    EXPECT_EQ(OdbcConnectionText::text(QString::fromLatin1(c.driver), QString::fromLatin1(c.dataSource),
                                       c.timeout, encryption),
              QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Odbc, OdbcDriverTexts,
    ::testing::Values(
        // FreeTDS: the port apart, its own character set and time-out; with an authority the
        // server is named by the section of its configuration file that holds the authority.
        DriverTextCase{"FreeTDS", "SRV01,1433", "off", "", 0,
                       "DRIVER={FreeTDS};SERVER=SRV01;PORT=1433;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;"
                       "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off"},
        DriverTextCase{"FreeTDS", "SRV01,1433", "require", "/etc/ssl/ca nuestra.pem", 600,
                       "DRIVER={FreeTDS};SERVERNAME=despachos;PORT=1433;DATABASE=BrevaliaOne;UID=nuv;"
                       "PWD=+-482915;TDS_Version=7.4;ClientCharset=UTF-8;Encryption=require;Timeout=300"},
        DriverTextCase{"FreeTDS", "SRV02\\PRUEBAS", "request", "system", 0,
                       "DRIVER={FreeTDS};SERVERNAME=despachos;DATABASE=BrevaliaOne;UID=nuv;"
                       "PWD=+-482915;TDS_Version=7.4;ClientCharset=UTF-8;Encryption=request"},
        DriverTextCase{"FreeTDS", "SRV02\\PRUEBAS", "", "", 0,
                       "DRIVER={FreeTDS};SERVER=SRV02\\PRUEBAS;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;"
                       "TDS_Version=7.4;ClientCharset=UTF-8"},
        // Driver 18: the certificate file as ServerCertificate, braced when it holds a ';'.
        DriverTextCase{
            "ODBC Driver 18 for SQL Server", "SRV01,1433", "require", "C:\\Certs\\servidor.pem", 600,
            "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01,1433;DATABASE=BrevaliaOne;UID=nuv;"
            "PWD=+-482915;Encrypt=yes;TrustServerCertificate=no;ServerCertificate=C:\\Certs\\servidor.pem"},
        DriverTextCase{"ODBC Driver 18 for SQL Server", "SRV01", "request", "C:\\Certs;2024\\servidor.pem", 0,
                       "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=BrevaliaOne;UID=nuv;"
                       "PWD=+-482915;Encrypt=yes;TrustServerCertificate=no;"
                       "ServerCertificate={C:\\Certs;2024\\servidor.pem}"},
        DriverTextCase{"ODBC Driver 18 for SQL Server", "SRV01", "require", "system", 0,
                       "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=BrevaliaOne;UID=nuv;"
                       "PWD=+-482915;Encrypt=yes;TrustServerCertificate=no"},
        DriverTextCase{"ODBC Driver 18 for SQL Server", "SRV01", "off", "", 10,
                       "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=BrevaliaOne;UID=nuv;"
                       "PWD=+-482915;Encrypt=no"},
        DriverTextCase{"ODBC Driver 18 for SQL Server", "SRV01", "", "", 0,
                       "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=BrevaliaOne;UID=nuv;"
                       "PWD=+-482915"},
        // Driver 17 checks against the system's authorities only.
        DriverTextCase{
            "ODBC Driver 17 for SQL Server", "SRV01,1433", "require", "C:\\Certs\\ca.pem", 600,
            "DRIVER={ODBC Driver 17 for SQL Server};SERVER=SRV01,1433;DATABASE=BrevaliaOne;UID=nuv;"
            "PWD=+-482915;Encrypt=yes;TrustServerCertificate=no"},
        DriverTextCase{"ODBC Driver 17 for SQL Server", "SRV02\\PRUEBAS", "off", "", 0,
                       "DRIVER={ODBC Driver 17 for SQL Server};SERVER=SRV02\\PRUEBAS;DATABASE=BrevaliaOne;"
                       "UID=nuv;PWD=+-482915;Encrypt=no"},
        // The old driver of Windows takes Encrypt alone.
        DriverTextCase{"SQL Server", "SRV01,1433", "require", "C:\\Certs\\ca.pem", 0,
                       "DRIVER={SQL Server};SERVER=SRV01,1433;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;"
                       "Encrypt=yes"},
        DriverTextCase{"SQL Server", " SRV03 , 1500 ", "off", "", 0,
                       "DRIVER={SQL Server};SERVER=SRV03,1500;DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;"
                       "Encrypt=no"}));

// ODBC's rule: a value holding ';' or a brace goes in braces, a closing brace inside doubled; an
// apostrophe needs nothing.
TEST(Odbc, ValuesWithSeparatorsAreBraced) {
    EXPECT_EQ(OdbcConnectionText::value(QStringLiteral("O'Brien;x}y")), QStringLiteral("{O'Brien;x}}y}"));
    EXPECT_EQ(OdbcConnectionText::value(QStringLiteral("O'Brien")), QStringLiteral("O'Brien"));
    EXPECT_EQ(OdbcConnectionText::value(QStringLiteral(" con blancos ")), QStringLiteral("{ con blancos }"));
    EXPECT_EQ(OdbcConnectionText::value(QStringLiteral("{a")), QStringLiteral("{{a}"));
}

// FreeTDS's ODBC driver takes no authority file in the connection text: the connection names a
// section of the program's configuration file that holds it, with the host (and a named
// instance's name).
TEST(Odbc, FreeTdsConfigurationHoldsTheAuthority) {
    const OdbcConnectionText::Encryption trusted{QStringLiteral("require"),
                                                 QStringLiteral("/etc/ssl/ca nuestra.pem")};
    EXPECT_EQ(OdbcConnectionText::freeTdsConfiguration(QStringLiteral("SRV01,1433"), trusted),
              QStringLiteral("[despachos]\n\thost = SRV01\n\tca file = /etc/ssl/ca nuestra.pem\n"));
    EXPECT_EQ(
        OdbcConnectionText::freeTdsConfiguration(QStringLiteral("SRV02\\PRUEBAS"), trusted),
        QStringLiteral(
            "[despachos]\n\thost = SRV02\n\tinstance = PRUEBAS\n\tca file = /etc/ssl/ca nuestra.pem\n"));
}

TEST(Odbc, DriverIsTheNewestInstalledOfThePreferred) {
    const QStringList windows = {QStringLiteral("ODBC Driver 18 for SQL Server"),
                                 QStringLiteral("ODBC Driver 17 for SQL Server"),
                                 QStringLiteral("SQL Server")};
    EXPECT_EQ(OdbcConnectionText::chooseDriver({QStringLiteral("SQL Server"),
                                                QStringLiteral("odbc driver 17 for sql server"),
                                                QStringLiteral("ODBC Driver 13 for SQL Server")},
                                               windows),
              QStringLiteral("ODBC Driver 17 for SQL Server"));
    EXPECT_EQ(OdbcConnectionText::chooseDriver({QStringLiteral("ODBC Driver 17 for SQL Server"),
                                                QStringLiteral("ODBC Driver 18 for SQL Server")},
                                               windows),
              QStringLiteral("ODBC Driver 18 for SQL Server"));
    EXPECT_EQ(OdbcConnectionText::chooseDriver({QStringLiteral("SQL Server")}, windows),
              QStringLiteral("SQL Server"));
    // None installed: the oldest, which every Windows has; the driver manager says if it is not.
    EXPECT_EQ(OdbcConnectionText::chooseDriver({}, windows), QStringLiteral("SQL Server"));
}

// The driver manager's own list (SQLDrivers) holds the driver the tests connect through.
TEST(Odbc, InstalledDriversAreAskedOfTheDriverManager) {
    EXPECT_TRUE(OdbcConnectionText::installedDrivers().contains(QStringLiteral("FreeTDS")))
        << OdbcConnectionText::installedDrivers().join(u'|').toStdString();
}

struct EncryptionCase {
    const char* encryption; // nullptr: key absent
    const char* caFile;
    const char* mode;
};

class OdbcEncryptionSettings : public ::testing::TestWithParam<EncryptionCase> {};

TEST_P(OdbcEncryptionSettings, AreReadFromTheSettingsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Orbe.ini"));
    IniFile ini;
    if (GetParam().encryption)
        ini.setValue(QStringLiteral("ODBC"), QStringLiteral("ENCRYPTION"),
                     QString::fromLatin1(GetParam().encryption));
    if (GetParam().caFile)
        ini.setValue(QStringLiteral("ODBC"), QStringLiteral("CAFILE"),
                     QString::fromLatin1(GetParam().caFile));
    ASSERT_TRUE(ini.save(path));
    const QByteArray saved = qgetenv("DESPACHOS_INI");
    qputenv("DESPACHOS_INI", QFile::encodeName(path));
    const OdbcConnectionText::Encryption read = OdbcConnectionText::encryptionSettings();
    qputenv("DESPACHOS_INI", saved);
    EXPECT_EQ(read.mode, QString::fromLatin1(GetParam().mode));
    EXPECT_EQ(read.caFile, QString::fromLatin1(GetParam().caFile ? GetParam().caFile : ""));
}

INSTANTIATE_TEST_SUITE_P(Odbc, OdbcEncryptionSettings,
                         ::testing::Values(EncryptionCase{nullptr, nullptr, ""},
                                           EncryptionCase{"require", "/srv/ca.pem", "require"},
                                           EncryptionCase{"Request", nullptr, "request"},
                                           EncryptionCase{"OFF", nullptr, "off"},
                                           // An unknown mode is left to the driver's default.
                                           EncryptionCase{"siempre", nullptr, ""}));

TEST(Odbc, DriverComesFromTheEnvironment) {
    DriverVariable driver;
    driver.set("ODBC Driver 18 for SQL Server");
    EXPECT_EQ(OdbcConnectionText::driverName(), QStringLiteral("ODBC Driver 18 for SQL Server"));
    EXPECT_FALSE(OdbcConnectionText::isFreeTds());
    EXPECT_TRUE(OdbcConnectionText::text(QStringLiteral("SRV01"), 10)
                    .startsWith(QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;")));
    driver.unset();
#ifdef Q_OS_WIN
    // Without the variable, Windows' choice among Microsoft's own drivers.
    EXPECT_TRUE(OdbcConnectionText::driverName().endsWith(QLatin1String("SQL Server")))
        << OdbcConnectionText::driverName().toStdString();
#else
    EXPECT_EQ(OdbcConnectionText::driverName(), QStringLiteral("FreeTDS"));
#endif
}

TEST(Odbc, TimeoutsBoundTheLoginAndTheConnection) {
    EXPECT_EQ(OdbcConnectionText::connectOptions(0), QString());
    EXPECT_EQ(OdbcConnectionText::connectOptions(2),
              QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=2;SQL_ATTR_CONNECTION_TIMEOUT=2"));
}

// No SQL Server is needed: every case here fails to connect, and what matters is that the
// failure is shown with the driver's text instead of hanging.
class OdbcUnreachable : public ::testing::Test {
protected:
    void SetUp() override { m_saved = runContext(); }
    void TearDown() override {
        db().CloseDb();
        runContext() = m_saved;
    }
    // Opens through the gateway's own backend; gives the seconds it took.
    double openOn(const QString& server, int timeout) {
        runContext().MainConnectionString = connectionTextFor(server);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(db().OpenDb(QStringLiteral("S"), timeout));
        return timer.elapsed() / 1000.0;
    }
    void expectDriverText() {
        ASSERT_EQ(m_ui.messages().size(), 1);
        EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
        EXPECT_EQ(m_ui.messages().first().icon, MessageIcon::Information);
        EXPECT_FALSE(m_ui.messages().first().text.trimmed().isEmpty());
        EXPECT_FALSE(db().isOpen());
    }
    // The message's first line: the server and what happened.
    QString firstLine() const {
        return m_ui.messages().isEmpty() ? QString() : m_ui.messages().first().text.section(u'\n', 0, 0);
    }

    RunContext m_saved;
    ScopedScriptedUi m_ui;
    DriverVariable m_driver;
};

// A bound far above the 2 s time-out, far below an unbounded TCP connect: it tells a time-out
// that was applied from one that was not, whatever the machine's load.
constexpr double HangBound = 30.0;

TEST_F(OdbcUnreachable, ClosedPortIsReportedWithinTheTimeout) {
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    } // closed again: nothing listens there now
    const QString server = QStringLiteral("127.0.0.1,%1").arg(port);
    const double seconds = openOn(server, 2);
    expectDriverText();
    EXPECT_EQ(
        firstLine(),
        QStringLiteral("No se pudo conectar con el servidor %1: la conexión fue rechazada.").arg(server));
    EXPECT_LT(seconds, HangBound);
}

TEST_F(OdbcUnreachable, ServerThatNeverAnswersIsCutOffAtTheTimeout) {
    // The system accepts the connection for it, but nobody ever answers the log-in.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const QString server = QStringLiteral("127.0.0.1,%1").arg(mute.serverPort());
    const double seconds = openOn(server, 2);
    expectDriverText();
    EXPECT_EQ(firstLine(),
              QStringLiteral("No se pudo conectar con el servidor %1: no responde.").arg(server));
    EXPECT_LT(seconds, HangBound);
}

TEST_F(OdbcUnreachable, SilentAddressIsReportedWithinTheTimeout) {
    // TEST-NET-1: reserved for documentation, never answers.
    const double seconds = openOn(QStringLiteral("192.0.2.1,1433"), 2);
    expectDriverText();
    EXPECT_LT(seconds, HangBound);
}

TEST_F(OdbcUnreachable, UnknownDriverShowsTheDriverManagerText) {
    m_driver.set("Despachos Driver That Does Not Exist");
    openOn(QStringLiteral("127.0.0.1,1"), 2);
    expectDriverText();
}

TEST_F(OdbcUnreachable, RunningAfterTheFailedOpenDoesNotCrash) {
    openOn(QStringLiteral("127.0.0.1,1"), 2);
    RowSet rows = db().RunQuery(QStringLiteral("SELECT IDVER FROM SYSDATA"));
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(rows.eof());
    EXPECT_EQ(m_ui.messages().size(), 2);
}

} // namespace

namespace {

// The backend reads through ODBC statements of its own (the reading itself is tested against the
// protocol test server, in test_tds): a driver of Qt's that is missing, or that holds no ODBC
// connection, gives no connection.
TEST(QtSqlDrivers, MissingDriverIsAnOpenFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_EQ(OdbcBackend::connectQtSql(QStringLiteral("QNOSUCHDRIVER"),
                                        dir.filePath(QStringLiteral("a.sqlite")), QString(), false, &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(QtSqlDrivers, DriverWithoutAnOdbcConnectionIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_EQ(OdbcBackend::connectQtSql(QStringLiteral("QSQLITE"), dir.filePath(QStringLiteral("a.sqlite")),
                                        QString(), false, &error),
              nullptr);
    EXPECT_EQ(error, QStringLiteral("El controlador QSQLITE no da una conexión ODBC."));
}

// The kind each ODBC type of a column is read as: the types Qt's ODBC driver gives them with its
// "low precision double" policy (the protocol test server gives only some of these; the rest come
// from SQL Server's drivers: SMALLINT, TINYINT, MONEY as DECIMAL, REAL, DATE, TIME, GUID, VARCHAR).
struct KindCase {
    int sqlType;
    bool isUnsigned;
    OdbcStatement::Kind kind;
};

TEST(OdbcColumnKinds, AreTheTypesQtsDriverGave) {
    using Kind = OdbcStatement::Kind;
    const KindCase cases[] = {
        {SQL_INTEGER, false, Kind::Int},
        {SQL_INTEGER, true, Kind::UInt},
        {SQL_SMALLINT, false, Kind::Int},
        {SQL_BIT, true, Kind::UInt},
        {SQL_TINYINT, false, Kind::UInt},
        {SQL_BIGINT, false, Kind::BigInt},
        {SQL_BIGINT, true, Kind::UBigInt},
        {SQL_DECIMAL, false, Kind::Double},
        {SQL_NUMERIC, false, Kind::Double},
        {SQL_FLOAT, false, Kind::Double},
        {SQL_DOUBLE, false, Kind::Double},
        {SQL_REAL, false, Kind::Double},
        {SQL_TYPE_DATE, false, Kind::Date},
        {SQL_DATE, false, Kind::Date},
        {SQL_TYPE_TIME, false, Kind::Time},
        {-154, false, Kind::Time},
        {SQL_TYPE_TIMESTAMP, false, Kind::DateTime},
        {SQL_TIMESTAMP, false, Kind::DateTime},
        {SQL_VARCHAR, false, Kind::Text},
        {SQL_WLONGVARCHAR, false, Kind::Text},
        {SQL_GUID, false, Kind::Text},
        {SQL_VARBINARY, false, Kind::Binary},
        {SQL_LONGVARBINARY, false, Kind::Binary},
        {-155, false, Kind::Binary},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(OdbcStatement::kindOf(c.sqlType, c.isUnsigned), c.kind) << c.sqlType << ' ' << c.isUnsigned;
}

} // namespace
