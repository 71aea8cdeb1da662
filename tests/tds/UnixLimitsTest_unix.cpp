// The protocol test server under the limits only Unix puts on a process, and with the TCP
// options only Linux lets a program read back: a shortage of descriptors (ulimit -n), a limit
// of threads for its user (RLIMIT_NPROC), and the keepalive times of its sessions. Windows has
// neither limit and no way to read keepalive times, so this file is built on Unix only.

#include "DemoDatabase.h"
#include "RawTdsClient.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace despachos::test {
namespace {

using tds::PacketType;
using tds::test::connectTo;
using tds::test::firstError;
using tds::test::loggedIn;
using tds::test::readReply;
using tds::test::sendMessage;

class ServerUnderUnixLimits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_demo.isValid()); }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
};

// despachos-db serve as its own process, under a limit of descriptors and then a stop signal.
TEST_F(ServerUnderUnixLimits, ServerAcceptsAgainOnceDescriptorsAreFreeAndStopsPromptly) {
    QProcess serve;
    serve.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("ulimit -n 24; exec \"$0\" serve \"$1\" --listen 127.0.0.1:0"),
                 QStringLiteral(DESPACHOS_DB_EXE), m_demo.databasePath()});
    ASSERT_TRUE(serve.waitForStarted());
    QString line;
    while (!line.endsWith(u'\n') && serve.waitForReadyRead(30000))
        line += QString::fromUtf8(serve.readAllStandardOutput());
    const auto listening = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(line);
    ASSERT_TRUE(listening.hasMatch()) << line.toStdString();
    const auto port = std::uint16_t(listening.captured(1).toUInt());
    // More connections than the server has descriptors for (and fewer than its queue takes).
    std::vector<tds::SocketHandle> filler;
    for (int i = 0; i < 30; ++i)
        filler.push_back(connectTo(port));
    QThread::msleep(300);
    for (const tds::SocketHandle socket : filler)
        tds::closeSocket(socket);
    QThread::msleep(300);
    runContext().MainConnectionString = connectionTextFor(QStringLiteral("127.0.0.1,%1").arg(port));
    ASSERT_TRUE(db().OpenDb(QString(), 0)) << m_ui.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(db().RunQuery(QStringLiteral("SELECT IDVER FROM SYSDATA")).ok());
    db().CloseDb();
    // A statement is running when the stop comes.
    const tds::SocketHandle busy = loggedIn(port);
    const tds::Bytes packets = tds::packetize(
        tds::PacketType::SqlBatch,
        tds::test::batch("SELECT COUNT(*) AS N FROM Facturas a, Facturas b, Facturas c, Facturas d"), 4096);
    ASSERT_TRUE(tds::test::sendAll(busy, packets));
    QThread::msleep(500);
    QElapsedTimer timer;
    timer.start();
    serve.terminate();
    EXPECT_TRUE(serve.waitForFinished(10000));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(serve.exitCode(), 0);
    tds::closeSocket(busy);
}

// despachos-db serve as a user of its own under a limit of four threads (its own, the one that
// accepts, the one that watches waiting sessions, one turn): a session's statement and a session
// that comes while another's login holds the turn are refused, and the server serves on. The
// limit binds only a user with no privilege over it, so it needs root to run the server as such
// a user.
TEST_F(ServerUnderUnixLimits, ServeRefusesWhatItHasNoThreadForUnderAProcessLimit) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "RLIMIT_NPROC counts every process of the user: only root can run the server as "
                        "a user of its own, whose count the test knows";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "setpriv and prlimit (util-linux) are not at hand";
    // A user no other process has, owning its copy of the database.
    const uid_t user = 47000 + uid_t(::getpid() % 1000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString database = dir.filePath(QStringLiteral("demo.sqlite"));
    ASSERT_TRUE(QFile::copy(m_demo.databasePath(), database));
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), user, user), 0);
    ASSERT_EQ(::chown(QFile::encodeName(database).constData(), user, user), 0);

    QProcess serve;
    serve.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                 QStringLiteral("--clear-groups"), QStringLiteral("prlimit"), QStringLiteral("--nproc=4"),
                 QStringLiteral(DESPACHOS_DB_EXE), QStringLiteral("serve"), database,
                 QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(serve.waitForStarted());
    QString line;
    while (!line.endsWith(u'\n') && serve.waitForReadyRead(30000))
        line += QString::fromUtf8(serve.readAllStandardOutput());
    const auto listening = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(line);
    ASSERT_TRUE(listening.hasMatch()) << line.toStdString() << serve.readAllStandardError().toStdString();
    const auto port = std::uint16_t(listening.captured(1).toUInt());

    const auto statementRefused = [port] {
        const tds::SocketHandle session = loggedIn(port);
        EXPECT_NE(session, tds::NoSocket);
        EXPECT_TRUE(
            sendMessage(session, PacketType::SqlBatch, tds::test::batch("SELECT IDVER FROM SYSDATA")));
        const tds::test::Reply reply = readReply(session, 5000);
        EXPECT_TRUE(reply.complete);
        EXPECT_EQ(firstError(reply.tokens).number, 17300u) << firstError(reply.tokens).text;
        return session;
    };
    // The server's threads, as the system counts them: a turn's thread takes a moment to end after
    // its answer is sent, and the next client must find it ended.
    const auto threadsReach = [pid = serve.processId()](qsizetype threads) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        QElapsedTimer waited;
        waited.start();
        while (tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() != threads &&
               waited.elapsed() < 20000)
            QThread::msleep(5);
        return tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == threads;
    };
    constexpr qsizetype Idle = 3; // its own, the one that accepts, the one that watches
    ASSERT_TRUE(threadsReach(Idle));
    const tds::SocketHandle first = statementRefused();
    ASSERT_TRUE(threadsReach(Idle));
    // A client that says nothing holds the turn with its login; the next has no thread for its own.
    const tds::SocketHandle silent = tds::test::connectTo(port);
    ASSERT_TRUE(threadsReach(Idle + 1));
    const tds::SocketHandle second = tds::test::connectTo(port);
    const tds::test::Reply refused = readReply(second, 5000);
    EXPECT_EQ(firstError(refused.tokens).number, 17300u);
    EXPECT_EQ(
        firstError(refused.tokens).text.rfind("The server could not start a thread for this session: ", 0),
        0u)
        << firstError(refused.tokens).text;
    tds::closeSocket(second);
    tds::closeSocket(silent);
    tds::closeSocket(first);
    // Once the silent one has left, its thread is free for the next.
    ASSERT_TRUE(threadsReach(Idle));
    tds::closeSocket(statementRefused());
    EXPECT_EQ(serve.state(), QProcess::Running);
    serve.terminate();
    EXPECT_TRUE(serve.waitForFinished(10000));
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
}

// The server's own end of the connection whose client end is `client`, found among this
// process's descriptors; -1 when there is none.
int serverEndOf(tds::SocketHandle client) {
    sockaddr_in mine{};
    socklen_t length = sizeof mine;
    ::getsockname(client, reinterpret_cast<sockaddr*>(&mine), &length);
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : descriptors) {
        const int fd = name.toInt();
        sockaddr_in peer{};
        length = sizeof peer;
        if (fd != client && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && peer.sin_port == mine.sin_port)
            return fd;
    }
    return -1;
}

TEST_F(ServerUnderUnixLimits, SessionsAskWhetherTheClientsMachineIsStillThere) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.keepaliveSeconds = 8;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle client = loggedIn(server.server().port());
    ASSERT_NE(client, tds::NoSocket);
    const int session = serverEndOf(client);
    ASSERT_NE(session, tds::NoSocket);
    const auto option = [session](int level, int name) {
        int value = -1;
        socklen_t size = sizeof value;
        ::getsockopt(session, level, name, &value, &size);
        return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 8);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 2);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 4);
    tds::closeSocket(client);
}

} // namespace
} // namespace despachos::test
