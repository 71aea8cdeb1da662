// The physical connections kept under the gateway, through the real driver (Qt's ODBC driver,
// unixODBC, FreeTDS) against the protocol test server, whose counts of logins and requests show
// what went over the wire: every OpenDb after the first reuses the log-in, a command costs one
// request, a kept connection comes back as a new one would be, a server that restarted is
// logged into again without a word to the user, and a lost answer is told as such.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/DbScope.h"
#include "core/IniFile.h"
#include "core/OdbcPool.h"
#include "core/RunContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace despachos::test {
namespace {

const QString MenuFolders = QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'");
const QString CreateTrip = QStringLiteral(
    "Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS', @IdRuta=1,"
    "@NOTAS='', @USUARIO='demo',@IdCD=1");

// A batch whose first statement gives a row count and whose second is refused.
const QString RowCountThenError =
    QStringLiteral("UPDATE Pilotos SET Nombre = Nombre WHERE IdPiloto = 3; SELECT * FROM NoHayTalTabla");

tds::SessionCounts totals(tds::TdsServer& server) {
    tds::SessionCounts sum;
    for (const tds::SessionCounts& session : server.counts()) {
        sum.logins += session.logins;
        sum.requests += session.requests;
    }
    return sum;
}

class KeptConnections : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        OdbcPool::instance().clear();
        TdsTestServer::writeTimeouts(m_demo.settingsPath(), 5, 4);
        m_server = std::make_unique<TdsTestServer>(m_demo.databasePath());
        ASSERT_TRUE(m_server->isValid());
        m_server->useAsMainConnection();
    }
    void TearDown() override {
        db().CloseDb();
        OdbcPool::instance().clear();
    }

    void setOdbc(const char* key, const QString& value) {
        IniFile ini = IniFile::load(m_demo.settingsPath());
        ini.setValue(QStringLiteral("ODBC"), QLatin1String(key), value);
        ASSERT_TRUE(ini.save(m_demo.settingsPath()));
    }

    // One window operation: a scope, one query read to its end.
    bool operation(const QString& text = MenuFolders) {
        DbScope scope;
        RowSet rows = scope.query(text);
        return rows.ok() && rows.rowCount() > 0;
    }

    tds::SessionCounts counts() { return totals(m_server->server()); }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
    std::unique_ptr<TdsTestServer> m_server;
};

TEST_F(KeptConnections, OneLoginForManyOperationsAndOneRequestPerCommand) {
    ASSERT_TRUE(operation());
    const tds::SessionCounts first = counts();
    EXPECT_EQ(first.logins, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(operation());
    {
        // Several commands in one operation, and the second connection beside the main one.
        DbScope scope;
        EXPECT_TRUE(scope.query(MenuFolders).ok());
        EXPECT_TRUE(scope.query(MenuFolders).ok());
    }
    const tds::SessionCounts after = counts();
    EXPECT_EQ(after.logins, 1);
    EXPECT_EQ(after.requests - first.requests, 7);
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
}

TEST_F(KeptConnections, MainAndSecondConnectionEachKeepTheirOwnLogin) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(db().OpenDb(QStringLiteral("S"), 0));
        RowSet outer = db().RunQuery(MenuFolders);
        ASSERT_TRUE(db().OpenDb2(QString(), 0));
        for (; !outer.eof(); outer.moveNext())
            EXPECT_TRUE(db().RunQuery2(MenuFolders).ok());
        db().CloseDb2();
        db().CloseDb();
    }
    EXPECT_EQ(counts().logins, 2);
}

TEST_F(KeptConnections, SettingOffLogsInOnEveryOpen) {
    setOdbc("Pooling", QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(operation());
    EXPECT_EQ(counts().logins, 3);
}

TEST_F(KeptConnections, ConnectionIdleLongerThanThePeriodIsNotReused) {
    setOdbc("PoolIdleSeconds", QStringLiteral("1"));
    ASSERT_TRUE(operation());
    ASSERT_TRUE(operation());
    EXPECT_EQ(counts().logins, 1);
    QThread::msleep(1300);
    ASSERT_TRUE(operation());
    EXPECT_EQ(counts().logins, 2);
}

// A session whose options or transaction a command changed is not handed out again: the next
// operation starts on a new log-in, with no transaction open.
TEST_F(KeptConnections, SessionChangedByACommandIsNotCarriedOver) {
    {
        DbScope scope;
        ASSERT_TRUE(scope.command(QStringLiteral("BEGIN TRANSACTION")));
        ASSERT_TRUE(scope.command(CreateTrip));
    }
    DbScope scope;
    EXPECT_EQ(scope.firstText(QStringLiteral("SELECT @@TRANCOUNT AS N"), QStringLiteral("N")),
              QStringLiteral("0"));
    EXPECT_EQ(counts().logins, 2);
}

// After a refusal the procedure may have left a transaction open: it is rolled back, in one
// request, before the connection serves the next operation.
TEST_F(KeptConnections, RefusalIsFollowedByARollbackBeforeReuse) {
    {
        DbScope scope;
        QString reason;
        EXPECT_FALSE(scope.tryCommand(QStringLiteral("Exec nuvNoExiste @Opcion='A'"), &reason));
        EXPECT_FALSE(scope.answerLost());
        EXPECT_FALSE(reason.startsWith(LostLinkMessage()));
    }
    const tds::SessionCounts refused = counts();
    ASSERT_TRUE(operation());
    EXPECT_EQ(counts().logins, 1);
    EXPECT_EQ(counts().requests - refused.requests, 2);
}

struct SessionTextCase {
    const char* text;
    bool changes;
};

class SessionTexts : public ::testing::TestWithParam<SessionTextCase> {};

TEST_P(SessionTexts, AreToldFromCallsAndQueries) {
    EXPECT_EQ(MayChangeSession(QString::fromUtf8(GetParam().text)), GetParam().changes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    KeptConnections, SessionTexts,
    ::testing::Values(
        SessionTextCase{"Exec nuvSetDespachos @OPCION='B', @NOTAS='SET BEGIN #t'", false},
        SessionTextCase{"nuvGetMenu @Opcion = 'A'", false}, SessionTextCase{"SELECT * FROM SYSDATA", false},
        SessionTextCase{"Select GETDATE() AS Fecha", false},
        SessionTextCase{"Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'", false},
        SessionTextCase{"UPDATE dbo.[Usuarios] SET Nombre='x'", false},
        SessionTextCase{"SELECT * INTO Copia FROM SYSDATA", false},
        SessionTextCase{"IF 1 = 1 BEGIN Exec nuvGetMenu END", false},
        SessionTextCase{"Exec nuvSetUsuario @Nombre='O''Brien; SET x'", false},
        SessionTextCase{"SET LANGUAGE Spanish", true},
        SessionTextCase{"set nocount on; Exec nuvGetMenu", true}, SessionTextCase{"BEGIN TRAN", true},
        SessionTextCase{"Exec nuvGetMenu\nSET LANGUAGE Spanish", true},
        SessionTextCase{"DECLARE c CURSOR GLOBAL FOR SELECT 1", true},
        SessionTextCase{"SELECT * INTO #copia FROM SYSDATA", true},
        SessionTextCase{"CREATE TABLE #t (a int)", true}, SessionTextCase{"Exec nuvGetMenu; COMMIT", true}));

// The server went away between two steps and came back on the same port: the kept connection is
// found closed before anything is sent on it, and the step goes through on a new log-in.
TEST_F(KeptConnections, ServerRestartedBetweenTwoStepsIsLoggedIntoAgain) {
    ASSERT_TRUE(operation());
    const int firstRequests = counts().requests;
    const std::uint16_t port = m_server->server().port();
    m_server.reset();
    tds::TdsServer again(TdsTestServer::settingsFor(m_demo.databasePath()));
    again.listen("127.0.0.1", port);
    again.start();
    EXPECT_TRUE(operation());
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(totals(again).logins, 1);
    // The new session's settings and the step, as on the first server.
    EXPECT_EQ(totals(again).requests, firstRequests);
}

// The answer of a command that went out was lost: the user is told in Spanish that the outcome is
// not known, the command is not sent again, and the next operation logs in afresh.
TEST_F(KeptConnections, LostAnswerIsToldAndNotResent) {
    ASSERT_TRUE(operation());
    const int trips = m_demo.sqlValue(QStringLiteral("SELECT COUNT(*) FROM Despachos")).toInt();
    m_server->server().loseAnswerAfter(0);
    {
        DbScope scope;
        QString reason;
        EXPECT_FALSE(scope.tryCommand(CreateTrip, &reason));
        EXPECT_TRUE(scope.answerLost());
        EXPECT_TRUE(reason.startsWith(LostLinkMessage())) << reason.toStdString();
    }
    // Done once on the server, though its answer never came.
    EXPECT_EQ(m_demo.sqlValue(QStringLiteral("SELECT COUNT(*) FROM Despachos")).toInt(), trips + 1);
    EXPECT_TRUE(operation());
    EXPECT_EQ(counts().logins, 2);
}

TEST_F(KeptConnections, CommandTheServerNeverAnswersIsALostAnswer) {
    ASSERT_TRUE(operation());
    m_server->server().setStallBatches(true);
    DbScope scope;
    RowSet rows = scope.query(CreateTrip);
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(scope.answerLost());
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_TRUE(m_ui.messages().first().text.startsWith(LostLinkMessage()))
        << m_ui.messageTexts().join(u'|').toStdString();
}

// A log-in made ahead (the login window's, while the user types) serves the next OpenDb; one the
// server refused then is not taken for the answer later, when the server may take it.
TEST_F(KeptConnections, LogInMadeAheadServesTheNextOpenAndARefusalIsNotKept) {
    const auto madeAhead = [this] {
        ConnectionOptions login;
        login.connectionString = runContext().MainConnectionString;
        login.timeoutSeconds = 10;
        db().backendInUse().prepare(login);
        // The ask is posted to the database's thread, which then logs in on a thread of its own.
        QElapsedTimer waited;
        waited.start();
        while ((DbWorker::instance().busy() || OdbcPool::instance().preparing()) && waited.elapsed() < 20000)
            QThread::msleep(5);
        ASSERT_FALSE(DbWorker::instance().busy());
        ASSERT_FALSE(OdbcPool::instance().preparing());
    };
    m_server->server().setLoginPassword("otra");
    madeAhead();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(counts().logins, 1);
    m_server->server().setLoginPassword(std::string(tds::LoginPassword));
    ASSERT_TRUE(operation());
    EXPECT_EQ(counts().logins, 2);
    OdbcPool::instance().clear();
    madeAhead();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(counts().logins, 3);
    ASSERT_TRUE(operation());
    ASSERT_TRUE(operation());
    EXPECT_EQ(counts().logins, 3);
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
}

// The login window opens with its own 10 seconds: the menu that follows goes on with the same
// log-in, not a second one.
TEST_F(KeptConnections, LoginsOwnTimeOutSharesTheLogInWithWhatFollows) {
    {
        DbScope scope(DbScope::Cursor::Busy, QStringLiteral("S"), 10);
        RowSet rows = scope.query(MenuFolders);
        ASSERT_TRUE(rows.ok());
        EXPECT_FALSE(rows.eof());
    }
    ASSERT_TRUE(operation());
    ASSERT_TRUE(operation());
    EXPECT_EQ(counts().logins, 1);
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
}

// A caller's time-out shorter than the configured one still ends its command on a kept
// connection: the driver cancels it, the server acknowledges, and the read is told as not read;
// that connection is not used again.
TEST_F(KeptConnections, CallersOwnTimeOutEndsACommandOnAKeptConnection) {
    setOdbc("QueryTimeout", QStringLiteral("120"));
    ASSERT_TRUE(operation());
    m_server->server().setHoldBatches(true);
    QElapsedTimer waited;
    waited.start();
    {
        DbScope scope(DbScope::Cursor::Busy, QStringLiteral("S"), 1);
        RowSet rows = scope.query(MenuFolders);
        EXPECT_FALSE(rows.ok());
        EXPECT_TRUE(scope.answerLost());
    }
    // Far below the configured two minutes: the caller's one second, and the cancel.
    EXPECT_LT(waited.elapsed(), 20000);
    ASSERT_EQ(m_ui.messages().size(), 1);
    const QString told = m_ui.messages().first().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("No se pudieron leer los datos: el servidor ") +
                                m_server->dataSource() + QStringLiteral(" no respondió en 1 s.")))
        << told.toStdString();
    m_server->server().setHoldBatches(false);
    EXPECT_TRUE(operation());
    EXPECT_EQ(counts().logins, 2);
}

// "Cancelar" from another thread while a command waits for its answer: the driver cancels it at
// once, the command fails as a lost answer, and the connection is not kept.
TEST_F(KeptConnections, CancelFromAnotherThreadEndsTheCommandAndDropsTheConnection) {
    setOdbc("QueryTimeout", QStringLiteral("120"));
    ASSERT_TRUE(operation());
    m_server->server().setHoldBatches(true);
    ConnectionOptions options;
    options.connectionString = runContext().MainConnectionString;
    QString error;
    std::unique_ptr<DbConnection> connection = openConnection(options, QStringLiteral("main"), &error);
    ASSERT_TRUE(connection) << error.toStdString();
    const int before = counts().requests;
    std::thread canceller([&] {
        // Once the command reached the server.
        QElapsedTimer reached;
        reached.start();
        while (totals(m_server->server()).requests == before && reached.elapsed() < 20000)
            QThread::msleep(5);
        connection->cancel();
    });
    QElapsedTimer waited;
    waited.start();
    const RowSet rows = connection->execute(CreateTrip, &error);
    canceller.join();
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(connection->answerLost());
    EXPECT_LT(waited.elapsed(), 20000);
    EXPECT_TRUE(error.startsWith(LostLinkMessage())) << error.toStdString();
    connection.reset();
    m_server->server().setHoldBatches(false);
    EXPECT_EQ(OdbcPool::instance().keptCount(), 0);
    EXPECT_TRUE(operation());
    EXPECT_EQ(counts().logins, 2);
}

// A kept connection idle for its period is closed then, by its timer, not at the next step: the
// server sees its session end while the program does nothing.
TEST_F(KeptConnections, IdleConnectionIsClosedWhenItsPeriodPasses) {
    setOdbc("PoolIdleSeconds", QStringLiteral("1"));
    ASSERT_TRUE(operation());
    EXPECT_EQ(OdbcPool::instance().keptCount(), 1);
    QElapsedTimer waited;
    waited.start();
    while ((OdbcPool::instance().keptCount() > 0 || m_server->server().sessionCount() > 0) &&
           waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_EQ(OdbcPool::instance().keptCount(), 0);
    EXPECT_EQ(m_server->server().sessionCount(), 0);
}

TEST(OdbcPoolSettings, AnIdlePauseOfSeveralMinutesKeepsTheLogInUnlessSet) {
    EXPECT_GE(OdbcPool::DefaultIdleSeconds, 5 * 60);
}

// An error anywhere in a batch's results makes the command a failure, after a row count too.
TEST_F(KeptConnections, BatchWithARowCountThenAnErrorIsAFailure) {
    DbScope scope;
    QString reason;
    EXPECT_FALSE(scope.tryCommand(RowCountThenError, &reason));
    EXPECT_FALSE(scope.answerLost());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(reason.contains(QStringLiteral("Unknown error"))) << reason.toStdString();
}

} // namespace
} // namespace despachos::test
