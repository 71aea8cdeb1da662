// `despachos-db serve`, run as the separate program a developer starts: it serves the database
// on the loopback address until it is stopped, refuses to listen further without being told,
// says in its help what it is, and admits nothing but the program's own login.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/OdbcBackend.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Each wait on a child process is bounded by this: runTool's wait for the end, the wait for each
// piece of the serve command's output, and the wait for it to stop after terminate.
constexpr int WaitMs = 30000;

// The exit code is -1 when the process did not end within WaitMs and -2 when it did not exit
// normally. Standard output and standard error are read apart, so a test can look at either one.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Runs despachos-db to its end. If it outlasts WaitMs, it is killed and reaped, the test fails,
// and an Outcome with code -1 and no output is returned.
Outcome runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(DESPACHOS_DB_EXE), arguments);
    Outcome outcome;
    if (!process.waitForFinished(WaitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "despachos-db did not end";
        return outcome;
    }
    // Giving -2 to a crash or kill keeps it apart from the exit codes the tests expect (0, 1, 2
    // and 64).
    outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

TEST(ServeCommand, ServesTheDatabaseOnTheLoopbackUntilStopped) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    QProcess serve;
    serve.start(QStringLiteral(DESPACHOS_DB_EXE),
                {QStringLiteral("serve"), demo.databasePath(), QStringLiteral("--listen"),
                 QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(serve.waitForStarted());
    // Port 0 lets the system choose the port, and the process announces it. Output is gathered
    // until the first line ends, or until WaitMs pass with nothing new.
    QString line;
    while (!line.endsWith(u'\n') && serve.waitForReadyRead(WaitMs))
        line += QString::fromUtf8(serve.readAllStandardOutput());
    // The expression is anchored at both ends, so the output read so far must be exactly the one
    // announcement line. captured(1) is the chosen port.
    const QRegularExpressionMatch listening =
        QRegularExpression(QStringLiteral("^Escuchando en 127\\.0\\.0\\.1:(\\d+)\n$")).match(line);
    ASSERT_TRUE(listening.hasMatch()) << line.toStdString();

    // Collects the messages the program would show. They are printed on failure, and the last
    // check requires that there were none.
    ScopedScriptedUi ui;
    runContext().MainConnectionString =
        connectionTextFor(QStringLiteral("127.0.0.1,") + listening.captured(1));
    ASSERT_TRUE(db().OpenDb(QString(), 0)) << ui.messageTexts().join(u'|').toStdString();
    RowSet rows = db().RunQuery(QStringLiteral("SELECT NOMCORP FROM SYSDATA"));
    EXPECT_EQ(rows.text(QStringLiteral("NOMCORP")), QStringLiteral("Distribuidora La Económica, S.A."));
    rows.close();
    db().CloseDb();

    // terminate asks the process to stop. The checks that follow require a normal exit with code
    // 0, not an end by signal.
    serve.terminate();
    ASSERT_TRUE(serve.waitForFinished(WaitMs));
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
}

// Three refusals with three exit codes: a wildcard address gives 1 and names --allow-remote, an
// address without a port gives 64, and a database path other than the demo's file gives 2.
TEST(ServeCommand, ListensBeyondTheLoopbackOnlyWhenTold) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    const Outcome refused = runTool({QStringLiteral("serve"), demo.databasePath(), QStringLiteral("--listen"),
                                     QStringLiteral("0.0.0.0:0")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("--allow-remote"))) << refused.err.toStdString();
    EXPECT_EQ(runTool({QStringLiteral("serve"), demo.databasePath(), QStringLiteral("--listen"),
                       QStringLiteral("127.0.0.1")})
                  .code,
              64);
    EXPECT_EQ(runTool({QStringLiteral("serve"), demo.folder() + QStringLiteral("/nada.sqlite"),
                       QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")})
                  .code,
              2);
}

TEST(ServeCommand, HelpSaysWhatTheServerIsFor) {
    const Outcome help = runTool({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("despachos-db serve RUTA [--listen 127.0.0.1:PUERTO]")));
    EXPECT_TRUE(help.out.contains(QLatin1String("nunca un lugar para datos")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("solo admite el inicio de sesión fijo del programa")));
}

// user, password and database replace those of the program's login. refusal is text that the
// connection error must contain.
struct LoginCase {
    const char* user;
    const char* password;
    const char* database;
    const char* refusal;
};

class ServerLogins : public ::testing::TestWithParam<LoginCase> {};

// The replacements match the login as it is written in the connection text. If that text changed,
// the program's own login would be sent, the connection would succeed, and the expectation of
// nullptr would fail.
TEST_P(ServerLogins, AnyOtherLoginIsRefused) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    TdsTestServer server(demo.databasePath());
    ASSERT_TRUE(server.isValid());
    const LoginCase& login = GetParam();
    QString text = OdbcConnectionText::text(server.dataSource(), 5);
    text.replace(
        QLatin1String("UID=nuv;PWD=+-482915"),
        QStringLiteral("UID=%1;PWD=%2").arg(QLatin1String(login.user), QLatin1String(login.password)));
    text.replace(QLatin1String("DATABASE=BrevaliaOne"),
                 QStringLiteral("DATABASE=") + QLatin1String(login.database));
    QString error;
    auto connection = OdbcBackend::connectQtSql(QStringLiteral("QODBC"), text,
                                                OdbcConnectionText::connectOptions(5), false, &error);
    EXPECT_EQ(connection, nullptr);
    EXPECT_TRUE(error.contains(QLatin1String(login.refusal))) << error.toStdString();
}

// Each case changes one thing only: the user, the password (one character short) or the database.
INSTANTIATE_TEST_SUITE_P(
    Tds, ServerLogins,
    ::testing::Values(LoginCase{"sa", "+-482915", "BrevaliaOne", "Login failed for user 'sa'."},
                      LoginCase{"nuv", "+-48291", "BrevaliaOne", "Login failed for user 'nuv'."},
                      LoginCase{"nuv", "+-482915", "master",
                                "Cannot open database \"master\" requested by the login."}));

} // namespace
} // namespace despachos::test
