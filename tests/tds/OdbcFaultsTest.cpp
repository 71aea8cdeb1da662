// Faults on the road to SQL Server, through the real driver (Qt's ODBC driver, unixODBC,
// FreeTDS) against the protocol test server or a listener that never answers: the user gets the
// driver's text under "Error", nothing crashes, nothing is half-written, and the next operation
// works again once the server does.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/DbWorkerConnection.h"
#include "core/OdbcPool.h"
#include "core/RunContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Far above the 2-second time-outs the cases configure, far below a wait without end: it tells
// a bound that was applied from one that was not, however loaded the machine.
constexpr qint64 HangBoundMs = 45000;

const QString CreateTrip = QStringLiteral(
    "Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS', @IdRuta=1,"
    "@NOTAS='', @USUARIO='demo',@IdCD=1");

const QString MenuFolders = QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'");

// Runs the event loop until `reached` holds, for `ms` at most; whether it held.
template <typename Condition> bool waitUntil(Condition reached, qint64 ms = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (!reached() && waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return reached();
}

class OdbcFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        TdsTestServer::writeTimeouts(m_demo.settingsPath(), 2, 2);
        m_trips = tripCount();
    }
    void TearDown() override { db().CloseDb(); }

    int tripCount() const {
        return m_demo.sqlValue(QStringLiteral("SELECT COUNT(*) FROM Despachos")).toInt();
    }

    // The one message shown: under "Error", the driver's or the server's text.
    QString shownError() const {
        EXPECT_EQ(m_ui.messages().size(), 1) << m_ui.messageTexts().join(u'|').toStdString();
        if (m_ui.messages().isEmpty())
            return {};
        EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
        EXPECT_FALSE(m_ui.messages().first().text.trimmed().isEmpty());
        return m_ui.messages().first().text;
    }

    // Runs `text` on the main connection and gives up waiting ("Cancelar") once `server` has it;
    // whether the server had it before the wait was given up.
    static bool cancelledWhenReceived(const TdsTestServer& server, const QString& text) {
        const int before = server.totals().requests;
        bool received = false;
        QTimer::singleShot(0, [&] {
            received = waitUntil([&] { return server.totals().requests > before; });
            DbWait::cancel();
        });
        const bool answered = db().RunQuery(text).ok();
        return received && !answered;
    }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
    int m_trips = 0;
};

class OdbcCutOff : public OdbcFaults, public ::testing::WithParamInterface<const char*> {};

TEST_P(OdbcCutOff, ServerStoppedInTheMiddleOfAResultSetIsAMessage) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    server.useAsMainConnection();
    server.server().setCutOffRows(2);
    ASSERT_TRUE(db().OpenDb(QString::fromLatin1(GetParam()), 0));
    RowSet rows = db().RunQuery(QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'"));
    int read = 0;
    for (; !rows.eof(); rows.moveNext())
        ++read;
    EXPECT_FALSE(rows.ok());
    EXPECT_LE(read, 2);
    EXPECT_TRUE(shownError().contains(QLatin1String("Unexpected EOF from the server")))
        << m_ui.messageTexts().join(u'|').toStdString();
    db().CloseDb();

    // The server answers again: the next operation goes through on a new connection.
    server.server().setCutOffRows(0);
    ASSERT_TRUE(db().OpenDb(QString::fromLatin1(GetParam()), 0));
    RowSet again = db().RunQuery(QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'"));
    EXPECT_TRUE(again.ok());
    EXPECT_GT(again.rowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(CursorPlaces, OdbcCutOff, ::testing::Values("", "S"));

TEST_F(OdbcFaults, ServerGoneWhileTheConnectionIsOpenIsAMessage) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    server.useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    server.stop();
    EXPECT_FALSE(db().RunCommand(CreateTrip));
    shownError();
    EXPECT_EQ(tripCount(), m_trips);
}

TEST_F(OdbcFaults, ListenerThatNeverAnswersEndsAtTheConfiguredLoginTimeout) {
    // The system accepts the connection for it, but nobody ever answers the pre-login.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    runContext().MainConnectionString =
        connectionTextFor(QStringLiteral("127.0.0.1,%1").arg(mute.serverPort()));
    QElapsedTimer timer;
    timer.start();
    // Time-out 0, as every window opens: the settings file bounds it.
    EXPECT_FALSE(db().OpenDb(QString(), 0));
    EXPECT_LT(timer.elapsed(), HangBoundMs);
    shownError();
    EXPECT_FALSE(db().isOpen());
}

TEST_F(OdbcFaults, ServerThatNeverAnswersACommandEndsAtTheConfiguredQueryTimeout) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    server.useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    server.server().setStallBatches(true);
    QElapsedTimer timer;
    timer.start();
    RowSet rows = db().RunQuery(CreateTrip);
    // The configured 2 seconds are the whole wait, the driver's wait for the cancel included
    // (it took twice as long before).
    EXPECT_LT(timer.elapsed(), 3500);
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(shownError().contains(QLatin1String("timeout"), Qt::CaseInsensitive))
        << m_ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(tripCount(), m_trips);
}

// "Cancelar" on a command a server session took and never answers (the server acknowledges not
// even the cancel): the next operation logs in anew and is answered at once, while the command
// given up on still holds its own thread inside the driver. That thread ends once the driver
// returns (here, when the stalled server goes away).
TEST_F(OdbcFaults, AfterCancelarTheNextOperationDoesNotWaitForTheStalledCommand) {
    TdsTestServer::writeTimeouts(m_demo.settingsPath(), 5, 120);
    TdsTestServer stalled(m_demo.databasePath());
    TdsTestServer answering(m_demo.databasePath());
    ASSERT_TRUE(stalled.isValid());
    ASSERT_TRUE(answering.isValid());
    stalled.useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    stalled.server().setStallBatches(true);
    EXPECT_TRUE(cancelledWhenReceived(stalled, MenuFolders));
    db().CloseDb();
    ASSERT_EQ(m_ui.messages().size(), 1) << m_ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(m_ui.messages().first().text, CancelledCommandMessage());

    answering.useAsMainConnection();
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet rows = db().RunQuery(MenuFolders);
    EXPECT_TRUE(rows.ok());
    EXPECT_GT(rows.rowCount(), 0);
    db().CloseDb();
    // Answered while the stalled command still held its thread.
    EXPECT_TRUE(DbWorker::instance().busy());
    EXPECT_EQ(answering.totals().logins, 1);
    EXPECT_EQ(m_ui.messages().size(), 1) << m_ui.messageTexts().join(u'|').toStdString();

    stalled.stop();
    EXPECT_TRUE(waitUntil([] { return !DbWorker::instance().busy(); }, 30000));
    TdsTestServer::clearKeptConnections();
}

// "Salir" while the login window's log-in made ahead waits for a server that never answers: the
// program's end closes what it keeps without waiting for that log-in, whose connection is still
// open when the end is done; the log-in, once the server goes away, cleans up after itself.
TEST_F(OdbcFaults, TheProgramsEndDoesNotWaitForALogInAheadToASilentServer) {
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    runContext().MainConnectionString =
        connectionTextFor(QStringLiteral("127.0.0.1,%1").arg(mute.serverPort()));
    const qsizetype connectionsBefore = QSqlDatabase::connectionNames().size();
    ConnectionOptions login;
    login.connectionString = runContext().MainConnectionString;
    login.timeoutSeconds = 10;
    db().backendInUse().prepare(login);
    ASSERT_TRUE(waitUntil([&] { return mute.hasPendingConnections(); }));
    QTcpSocket* held = mute.nextPendingConnection();
    ASSERT_NE(held, nullptr);

    DbWait::run(QString(), [] { OdbcPool::instance().closeAtEnd(); });
    // Waited for, the log-in would have ended at its time-out and closed its connection.
    EXPECT_FALSE(held->waitForDisconnected(300));
    EXPECT_EQ(held->state(), QAbstractSocket::ConnectedState);

    held->abort();
    mute.close();
    EXPECT_TRUE(waitUntil([&] { return QSqlDatabase::connectionNames().size() == connectionsBefore; }, 30000))
        << QSqlDatabase::connectionNames().join(u' ').toStdString();
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
}

TEST_F(OdbcFaults, WrongPasswordIsTheServersRefusal) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    server.useAsMainConnection();
    server.server().setLoginPassword("cambiada");
    EXPECT_FALSE(db().OpenDb(QStringLiteral("S"), 10));
    EXPECT_TRUE(shownError().contains(QLatin1String("Login failed for user 'nuv'")))
        << m_ui.messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(db().isOpen());
    // What a window runs after a failed open is refused without a crash, and writes nothing.
    EXPECT_FALSE(db().RunCommand(CreateTrip));
    EXPECT_EQ(tripCount(), m_trips);
}

} // namespace
} // namespace despachos::test
