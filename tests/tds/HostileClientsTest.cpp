// The protocol test server under hostile clients: oversized messages before and after the
// login, more sessions than it takes, silent clients, values and statements without end (a
// shortage of descriptors and a stop signal: UnixLimitsTest_unix.cpp). Each time the hostile
// connection is ended, the server's memory stays bounded, and another client is served.

#include "DemoDatabase.h"
#include "RawTdsClient.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/OdbcBackend.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace despachos::test {
namespace {

using tds::test::connectTo;
using tds::test::endedByServer;
using tds::test::loggedIn;

// Sends packets of `type`, none marked as the message's end, until `bytes` are sent or the
// server stops taking them; the bytes sent.
std::size_t floodWith(tds::SocketHandle socket, tds::PacketType type, std::size_t bytes) {
    std::vector<std::uint8_t> packet(32768, 0x41);
    packet[0] = std::uint8_t(type);
    packet[1] = 0;
    packet[2] = std::uint8_t(packet.size() >> 8);
    packet[3] = std::uint8_t(packet.size());
    std::size_t sent = 0;
    while (sent < bytes && tds::test::sendAll(socket, packet))
        sent += packet.size();
    return sent;
}

class HostileClients : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_demo.isValid()); }
    // Another client, through the program's own road, still gets its answer.
    void expectOthersServed(const TdsTestServer& server) {
        QString error;
        EXPECT_TRUE(server.servesAClient(&error)) << error.toStdString();
    }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
};

TEST_F(HostileClients, OversizedMessagesBeforeAndAfterTheLoginEndTheConnection) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    // Twenty connections each starting a pre-login of 63 MiB: each is ended once past 64 KiB.
    std::vector<tds::SocketHandle> sockets;
    for (int i = 0; i < 20; ++i) {
        const tds::SocketHandle socket = connectTo(server.server().port());
        ASSERT_NE(socket, tds::NoSocket);
        EXPECT_LT(floodWith(socket, tds::PacketType::PreLogin, std::size_t{63} << 20), std::size_t{8} << 20);
        sockets.push_back(socket);
    }
    for (const tds::SocketHandle socket : sockets) {
        EXPECT_TRUE(endedByServer(socket, 10000));
        tds::closeSocket(socket);
    }
    // After the login, a batch beyond 16 MiB.
    const tds::SocketHandle socket = loggedIn(server.server().port());
    EXPECT_LT(floodWith(socket, tds::PacketType::SqlBatch, std::size_t{63} << 20), std::size_t{40} << 20);
    EXPECT_TRUE(endedByServer(socket, 10000));
    tds::closeSocket(socket);
    expectOthersServed(server);
}

TEST_F(HostileClients, SessionsBeyondTheLimitAndSilentOnesAreEnded) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.loginSeconds = 1;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    server.server().setSessionLimit(3);
    std::vector<tds::SocketHandle> silent;
    for (int i = 0; i < 3; ++i)
        silent.push_back(connectTo(server.server().port()));
    while (server.server().sessionCount() < 3)
        QThread::msleep(10);
    // One more is no session: it is told through its login, and this one, sending none, is let go
    // at the login's deadline with the others.
    const tds::SocketHandle fourth = connectTo(server.server().port());
    EXPECT_EQ(server.server().sessionCount(), 3);
    EXPECT_TRUE(endedByServer(fourth, 10000));
    tds::closeSocket(fourth);
    // The silent ones are ended after their second, and the places are free again.
    for (const tds::SocketHandle socket : silent) {
        EXPECT_TRUE(endedByServer(socket, 10000));
        tds::closeSocket(socket);
    }
    expectOthersServed(server);
}

TEST_F(HostileClients, AClientBeyondTheLimitHearsThatTheServerIsFull) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.evictableAfterSeconds = 3600; // the holder, however long it stays idle, keeps its place
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    server.server().setSessionLimit(1);
    const tds::SocketHandle holder = loggedIn(server.server().port());
    ASSERT_NE(holder, tds::NoSocket);
    const std::string full = "El servidor de pruebas está lleno: atiende a lo sumo 1 sesiones a la vez. "
                             "Inténtelo de nuevo más tarde.";
    // On a bare socket, the error answers the login, before the close (clients read nothing before
    // their pre-login's answer);
    const tds::SocketHandle refused = connectTo(server.server().port());
    ASSERT_NE(refused, tds::NoSocket);
    ASSERT_TRUE(
        tds::test::sendMessage(refused, tds::PacketType::PreLogin, tds::test::preLogin(tds::EncryptNotSup)));
    ASSERT_TRUE(tds::test::readReply(refused, 5000).complete);
    ASSERT_TRUE(tds::test::sendMessage(refused, tds::PacketType::Login7,
                                       tds::test::login7(u"nuv", u"+-482915", u"BrevaliaOne")));
    const tds::test::Reply reply = tds::test::readReply(refused, 5000);
    EXPECT_TRUE(reply.complete);
    EXPECT_EQ(tds::test::firstError(reply.tokens).number, 17809u);
    EXPECT_EQ(tds::test::firstError(reply.tokens).text, full);
    EXPECT_TRUE(endedByServer(refused, 5000));
    tds::closeSocket(refused);
    // and the program's own road shows it.
    QString error;
    EXPECT_EQ(OdbcBackend::connectQtSql(QStringLiteral("QODBC"),
                                        OdbcConnectionText::text(server.dataSource(), 10),
                                        OdbcConnectionText::connectOptions(10), false, &error),
              nullptr);
    EXPECT_TRUE(error.contains(QString::fromStdString(full))) << error.toStdString();
    tds::closeSocket(holder);
    QElapsedTimer timer;
    timer.start();
    while (server.server().sessionCount() > 0 && timer.elapsed() < 10000)
        QThread::msleep(10);
    expectOthersServed(server);
}

TEST_F(HostileClients, HugeValuesAndEndlessStatementsAreRefusedAndOthersServed) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.statementSeconds = 2;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    QString error;
    auto hostile =
        OdbcBackend::connectQtSql(QStringLiteral("QODBC"), OdbcConnectionText::text(server.dataSource(), 30),
                                  OdbcConnectionText::connectOptions(30), false, &error);
    ASSERT_NE(hostile, nullptr) << error.toStdString();
    EXPECT_FALSE(hostile->execute(QStringLiteral("SELECT zeroblob(900000000) AS X"), &error).ok());
    // A four-way cartesian product runs into the statement's time limit, while another client is
    // answered.
    QElapsedTimer timer;
    timer.start();
    std::thread other([&] {
        QThread::msleep(300);
        expectOthersServed(server);
    });
    EXPECT_FALSE(
        hostile
            ->execute(
                QStringLiteral("SELECT COUNT(*) AS N FROM Facturas a, Facturas b, Facturas c, Facturas d"),
                &error)
            .ok());
    other.join();
    EXPECT_LT(timer.elapsed(), 15000);
    // The connection serves its next command.
    EXPECT_TRUE(hostile->execute(QStringLiteral("SELECT IDVER FROM SYSDATA"), &error).ok())
        << error.toStdString();
}

TEST_F(HostileClients, AttentionCancelsTheStatementThatRuns) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.statementSeconds = 120;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    QString error;
    // The driver gives up after its time-out (1 s) and sends the server an attention.
    auto connection =
        OdbcBackend::connectQtSql(QStringLiteral("QODBC"), OdbcConnectionText::text(server.dataSource(), 2),
                                  OdbcConnectionText::connectOptions(10), false, &error);
    ASSERT_NE(connection, nullptr) << error.toStdString();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(
        connection
            ->execute(
                QStringLiteral("SELECT COUNT(*) AS N FROM Facturas a, Facturas b, Facturas c, Facturas d"),
                &error)
            .ok());
    EXPECT_LT(timer.elapsed(), 10000);
    // Cancelled, not broken off: the same connection answers again.
    RowSet rows = connection->execute(QStringLiteral("SELECT IDVER FROM SYSDATA"), &error);
    EXPECT_EQ(rows.text(QStringLiteral("IDVER")), QStringLiteral("1.0.0.250")) << error.toStdString();
}

} // namespace
} // namespace despachos::test
