// The protocol test server's time limits, so that no client holds it: clients that send their
// message a byte at a time (before the login, inside the TLS handshake, in the login, after it)
// are let go at the message deadline, clients that stop reading at the write deadline and those
// that read too slowly when they fall behind the least pace of an answer, and a
// session that holds a transaction and stops reading or goes silent loses it, rolled back, in
// bounded time, as does one kept open too long by a client that stays busy; meanwhile a
// legitimate client gets in and the others' writes go through. Idle sessions hold no thread, and
// neither they nor drippers keep a client out: a full server ends its longest idle session for a
// new client. (Sessions' TCP keepalive: UnixLimitsTest_unix.cpp.)

#include "DemoDatabase.h"
#include "ProcessUsage.h"
#include "RawTdsClient.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "TestCertificate.h"
#include "core/OdbcBackend.h"
#include "tds/TdsChannels.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>
#include <vector>

namespace despachos::test {
namespace {

using tds::Bytes;
using tds::PacketType;
using tds::test::connectTo;
using tds::test::endedByServer;
using tds::test::loggedIn;
using tds::test::readReply;
using tds::test::sendMessage;

constexpr int Deadline = 3; // seconds: every time limit of the servers here
constexpr int Clients = 64; // hostile clients of each kind

tds::ServerSettings shortLimits(const QString& databasePath) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(databasePath);
    settings.loginSeconds = Deadline;
    settings.messageSeconds = Deadline;
    settings.writeSeconds = Deadline;
    settings.transactionIdleSeconds = Deadline;
    settings.lockWaitMilliseconds = 300;
    return settings;
}

// Seconds since `timer` started, for the figures a test prints.
double seconds(const QElapsedTimer& timer) {
    return double(timer.elapsed()) / 1000.0;
}

// A raw client's login and one query; true when the answer came whole and without error.
bool servedRaw(std::uint16_t port) {
    const tds::SocketHandle socket = loggedIn(port);
    if (socket == tds::NoSocket)
        return false;
    const bool sent =
        sendMessage(socket, PacketType::SqlBatch, tds::test::batch("SELECT IDVER FROM SYSDATA"));
    const tds::test::Reply reply = readReply(socket, 5000);
    tds::closeSocket(socket);
    return sent && reply.complete && tds::test::firstError(reply.tokens).number == 0 &&
           tds::test::lastDoneCount(reply.tokens) == 1;
}

// Tries a legitimate client again and again; the seconds it took to be served, or -1 after
// `limitMs`.
double secondsUntilServed(std::uint16_t port, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        if (servedRaw(port))
            return seconds(timer);
        QThread::msleep(50);
    }
    return -1;
}

// Clients that send their message a byte at a time, a byte to each every quarter second, until
// the server ends them.
class Drippers {
public:
    ~Drippers() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const Dripper& dripper : m_drippers)
            tds::closeSocket(dripper.socket);
    }
    void add(tds::SocketHandle socket, Bytes message) {
        m_drippers.push_back({socket, std::move(message), 0, false});
    }
    void start() {
        m_thread = std::thread([this] {
            while (!m_stop) {
                int ended = 0;
                for (Dripper& dripper : m_drippers)
                    ended += drip(dripper) ? 0 : 1;
                m_ended = ended;
                QThread::msleep(250);
            }
        });
    }
    int ended() const { return m_ended; }
    std::size_t size() const { return m_drippers.size(); }

private:
    struct Dripper {
        tds::SocketHandle socket;
        Bytes message;
        std::size_t at;
        bool ended;
    };
    // One more byte; false once the server has ended the connection.
    static bool drip(Dripper& dripper) {
        if (dripper.ended)
            return false;
        std::uint8_t unread[256];
        if (tds::receiveSome(dripper.socket, unread, sizeof unread) < 0) {
            dripper.ended = true;
            return false;
        }
        if (dripper.at + 1 < dripper.message.size() && // never the last byte: the message never ends
            tds::sendSome(dripper.socket, &dripper.message[dripper.at], 1) == 1)
            ++dripper.at;
        return true;
    }

    std::vector<Dripper> m_drippers;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_ended{0};
};

class ServerDeadlines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_demo.isValid()); }
    // Waits until the server holds `sessions`; false when it does not within ten seconds.
    static bool holds(TdsTestServer& server, int sessions) {
        QElapsedTimer timer;
        timer.start();
        while (server.server().sessionCount() < sessions && timer.elapsed() < 10000)
            QThread::msleep(10);
        return server.server().sessionCount() >= sessions;
    }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
};

// Where in the conversation a dripper sends its message a byte at a time.
enum class Stage { PreLogin, TlsHandshake, Login, AfterLogin };

struct DripCase {
    const char* name;
    Stage stage;
};

template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& tested) {
    return tested.param.name;
}

class DrippingClients : public ServerDeadlines, public ::testing::WithParamInterface<DripCase> {};

TEST_P(DrippingClients, AreLetGoAtTheMessageDeadlineAndALegitimateClientGetsIn) {
    const Stage stage = GetParam().stage;
    tds::ServerSettings settings = shortLimits(m_demo.databasePath());
    // Every dripper must still be held when the last has been set up. Under wine, whose sockets cost
    // about forty times the native processor time, setting up sixty-four takes longer than the
    // native deadline on a busy machine.
    const int deadline = underWine() ? 4 * Deadline : Deadline;
    settings.loginSeconds = deadline;
    settings.messageSeconds = deadline;
    if (stage == Stage::TlsHandshake) {
        const TestCertificate& certificate = TestCertificate::trusted();
        ASSERT_TRUE(certificate.isValid());
        settings.tls =
            std::make_shared<tds::TlsContext>(QFile::encodeName(certificate.certificatePath()).toStdString(),
                                              QFile::encodeName(certificate.keyPath()).toStdString());
    }
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const std::uint16_t port = server.server().port();
    Drippers drippers;
    for (int i = 0; i < Clients; ++i) {
        tds::SocketHandle socket = tds::NoSocket;
        Bytes message;
        switch (stage) {
        case Stage::PreLogin:
            socket = connectTo(port);
            // Taken by the server before the next, or a burst outruns its queue of connections.
            ASSERT_TRUE(holds(server, i + 1));
            message = tds::packetize(PacketType::PreLogin, tds::test::preLogin(tds::EncryptNotSup), 4096);
            break;
        case Stage::TlsHandshake:
        case Stage::Login: {
            const bool tls = stage == Stage::TlsHandshake;
            socket = connectTo(port);
            ASSERT_TRUE(sendMessage(socket, PacketType::PreLogin,
                                    tds::test::preLogin(tls ? tds::EncryptOn : tds::EncryptNotSup)));
            ASSERT_TRUE(readReply(socket, 5000).complete);
            // The handshake's records travel inside pre-login packets; this one never ends.
            message = tls ? tds::packetize(PacketType::PreLogin, Bytes(300, 0x16), 4096)
                          : tds::packetize(PacketType::Login7,
                                           tds::test::login7(u"nuv", u"+-482915", u"BrevaliaOne"), 4096);
            break;
        }
        case Stage::AfterLogin:
            socket = loggedIn(port);
            message =
                tds::packetize(PacketType::SqlBatch, tds::test::batch("SELECT IDVER FROM SYSDATA"), 4096);
            break;
        }
        ASSERT_NE(socket, tds::NoSocket);
        drippers.add(socket, std::move(message));
    }
    drippers.start();
    ASSERT_TRUE(holds(server, Clients));
    // However many drip, the legitimate client gets in.
    const double served = secondsUntilServed(port, 10000 + 1000 * deadline);
    EXPECT_GE(served, 0.0) << "not served while the drippers dripped";
    QElapsedTimer timer;
    timer.start();
    while (drippers.ended() < Clients && timer.elapsed() < 10000 + 1000 * deadline)
        QThread::msleep(50);
    EXPECT_EQ(drippers.ended(), Clients);
    std::cout << "[ figure ] " << GetParam().name << ": a legitimate client served after " << served
              << " s with " << Clients << " drippers and a deadline of " << deadline << " s\n";
    EXPECT_TRUE(servedRaw(port));
}

INSTANTIATE_TEST_SUITE_P(Stages, DrippingClients,
                         ::testing::Values(DripCase{"PreLogin", Stage::PreLogin},
                                           DripCase{"TlsHandshake", Stage::TlsHandshake},
                                           DripCase{"Login", Stage::Login},
                                           DripCase{"AfterLogin", Stage::AfterLogin}),
                         caseName<DripCase>);

// Another client on the program's own road (Qt's ODBC driver, unixODBC, FreeTDS); why not in
// *error.
std::unique_ptr<DbConnection> connectOnTheProgramsRoad(const TdsTestServer& server, QString* error) {
    return OdbcBackend::connectQtSql(QStringLiteral("QODBC"),
                                     OdbcConnectionText::text(server.dataSource(), 10),
                                     OdbcConnectionText::connectOptions(10), false, error);
}

// The other client's write of the row a transaction holder has written.
const QString OtherWrite = QStringLiteral("UPDATE Pilotos SET Nombre = 'LIBRE' WHERE IdPiloto = 3");

TEST_F(ServerDeadlines, IdleSessionsHoldNoThreadAndNeitherTheyNorDrippersKeepAClientOut) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    const std::uint16_t port = server.server().port();
    const int threadsBefore = processThreads();
    std::vector<tds::SocketHandle> idle;
    for (int i = 0; i < Clients; ++i) {
        idle.push_back(loggedIn(port));
        ASSERT_NE(idle.back(), tds::NoSocket) << i;
    }
    // Each login's thread ends with it: the idle sessions wait on none.
    QElapsedTimer timer;
    timer.start();
    while (processThreads() > threadsBefore && timer.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_EQ(processThreads(), threadsBefore);
    Drippers drippers;
    for (int i = 0; i < Clients; ++i) {
        const tds::SocketHandle socket = connectTo(port);
        ASSERT_NE(socket, tds::NoSocket);
        drippers.add(socket,
                     tds::packetize(PacketType::PreLogin, tds::test::preLogin(tds::EncryptNotSup), 4096));
    }
    drippers.start();
    ASSERT_TRUE(holds(server, 2 * Clients));
    // A well-behaved client logs in and is answered, again and again, while all of them stay.
    constexpr int Probes = 20;
    int served = 0;
    double slowest = 0;
    for (int i = 0; i < Probes; ++i) {
        QElapsedTimer probe;
        probe.start();
        served += servedRaw(port) ? 1 : 0;
        slowest = std::max(slowest, seconds(probe));
    }
    EXPECT_EQ(served, Probes);
    EXPECT_EQ(drippers.ended(), 0);
    EXPECT_GE(server.server().sessionCount(), 2 * Clients);
    std::cout << "[ figure ] " << served << " of " << Probes << " clients served beside " << Clients
              << " idle sessions and " << Clients << " drippers; the slowest took " << slowest << " s\n";
    for (const tds::SocketHandle socket : idle)
        tds::closeSocket(socket);
}

// A full server makes room for a new client by ending the session silent longest, told why;
// a session in a transaction keeps its place, and when every one holds a transaction the new
// client hears that the server is full.
TEST_F(ServerDeadlines, AFullServerEndsItsLongestIdleSessionForANewClient) {
    tds::ServerSettings settings = shortLimits(m_demo.databasePath());
    settings.sessionLimit = 3;
    settings.evictableAfterSeconds = 0;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const std::uint16_t port = server.server().port();
    const auto ask = [](tds::SocketHandle socket, const std::string& text) {
        EXPECT_TRUE(sendMessage(socket, PacketType::SqlBatch, tds::test::batch(text)));
        const tds::test::Reply reply = readReply(socket, 10000);
        EXPECT_TRUE(reply.complete) << text;
        return tds::test::firstError(reply.tokens);
    };
    const tds::SocketHandle holder = loggedIn(port);
    ASSERT_NE(holder, tds::NoSocket);
    ASSERT_EQ(
        ask(holder, "BEGIN TRANSACTION; UPDATE Pilotos SET Nombre = 'RETENIDO' WHERE IdPiloto = 3").number,
        0u);
    // The oldest idle session is a client on the program's own road, which shows what it hears.
    QString error;
    auto oldest = connectOnTheProgramsRoad(server, &error);
    ASSERT_NE(oldest, nullptr) << error.toStdString();
    const tds::SocketHandle younger = loggedIn(port);
    ASSERT_NE(younger, tds::NoSocket);
    // A client hears its answer a moment before its session's turn ends: only a session waiting
    // between turns may be ended.
    QElapsedTimer waited;
    waited.start();
    while (server.server().waitingSessionCount() < 3 && waited.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_EQ(server.server().waitingSessionCount(), 3);

    const tds::SocketHandle newcomer = loggedIn(port);
    ASSERT_NE(newcomer, tds::NoSocket) << "refused while an idle session held a place";
    EXPECT_EQ(ask(newcomer, "SELECT IDVER FROM SYSDATA").number, 0u);
    // Its client hears why when it next asks.
    EXPECT_FALSE(oldest->execute(QStringLiteral("SELECT IDVER FROM SYSDATA"), &error).ok());
    EXPECT_TRUE(
        error.contains(QStringLiteral("La sesión se cerró tras 0 segundos sin actividad: el servidor de "
                                      "pruebas estaba lleno y otro cliente necesitaba su lugar. "
                                      "Conéctese de nuevo.")))
        << error.toStdString();
    oldest.reset();
    EXPECT_EQ(server.server().sessionCount(), 3);
    EXPECT_EQ(ask(younger, "SELECT IDVER FROM SYSDATA").number, 0u);
    EXPECT_EQ(ask(holder, "COMMIT TRANSACTION").number, 0u);

    // Every place held by a transaction: the next client is turned away, and nobody is ended.
    for (const tds::SocketHandle socket : {holder, younger, newcomer})
        ASSERT_EQ(ask(socket, "BEGIN TRANSACTION").number, 0u);
    const tds::SocketHandle turnedAway = connectTo(port);
    ASSERT_NE(turnedAway, tds::NoSocket);
    ASSERT_TRUE(sendMessage(turnedAway, PacketType::Login7,
                            tds::test::login7(u"nuv", u"+-482915", u"BrevaliaOne", 4096)));
    const tds::test::Reply refused = readReply(turnedAway, 10000);
    EXPECT_EQ(tds::test::firstError(refused.tokens).number, tds::ServerFullNumber);
    tds::closeSocket(turnedAway);
    for (const tds::SocketHandle socket : {holder, younger, newcomer}) {
        EXPECT_EQ(ask(socket, "ROLLBACK TRANSACTION").number, 0u);
        tds::closeSocket(socket);
    }
}

// The client keeps its session busy; the transaction it left open is what the server ends.
TEST_F(ServerDeadlines, ATransactionOpenTooLongIsRolledBackThoughItsClientKeepsBusy) {
    tds::ServerSettings settings = shortLimits(m_demo.databasePath());
    settings.transactionIdleSeconds = 3600; // silence alone would not end it
    settings.transactionSeconds = Deadline;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const std::uint16_t port = server.server().port();
    const tds::SocketHandle holder = loggedIn(port);
    ASSERT_NE(holder, tds::NoSocket);
    const auto ask = [holder](const std::string& text) {
        EXPECT_TRUE(sendMessage(holder, PacketType::SqlBatch, tds::test::batch(text)));
        const tds::test::Reply reply = readReply(holder, 10000);
        EXPECT_TRUE(reply.complete) << text;
        return tds::test::firstError(reply.tokens);
    };
    ASSERT_EQ(ask("BEGIN TRANSACTION; UPDATE Pilotos SET Nombre = 'RETENIDO' WHERE IdPiloto = 3").number, 0u);

    QString error;
    auto other = connectOnTheProgramsRoad(server, &error);
    ASSERT_NE(other, nullptr) << error.toStdString();
    // The holder asks between the other's tries, until its transaction is gone.
    int lockWaits = 0;
    int keptBusy = 0;
    tds::test::FirstError rolledBack;
    QElapsedTimer timer;
    timer.start();
    bool written = false;
    while (!written && timer.elapsed() < 10000 + 1000 * Deadline) {
        written = other->execute(OtherWrite, &error).ok();
        if (written)
            break;
        lockWaits += error.contains(QLatin1String("Lock request time out period exceeded.")) ? 1 : 0;
        const tds::test::FirstError answer = ask("SELECT 1");
        if (answer.number != 0)
            rolledBack = answer;
        else
            ++keptBusy;
    }
    EXPECT_TRUE(written) << error.toStdString();
    EXPECT_GT(lockWaits, 0);
    EXPECT_GT(keptBusy, 0);
    std::cout << "[ figure ] the transaction rolled back after " << seconds(timer) << " s (limit " << Deadline
              << " s), its client having asked " << keptBusy << " times meanwhile\n";
    // Its client heard why, once; the request that heard it was not run, and the session goes on.
    if (rolledBack.number == 0)
        rolledBack = ask("SELECT 1");
    EXPECT_EQ(rolledBack.number, 50000u);
    EXPECT_EQ(rolledBack.text,
              "The transaction was open longer than " + std::to_string(Deadline) +
                  " seconds, this server's limit, and was rolled back. The request was not run.");
    EXPECT_EQ(ask("SELECT 1").number, 0u);
    EXPECT_EQ(ask("COMMIT TRANSACTION").number, 3902u);
    tds::closeSocket(holder);
    EXPECT_EQ(m_demo.sqlValue(QStringLiteral("SELECT Nombre FROM Pilotos WHERE IdPiloto = 3")).toString(),
              QStringLiteral("LIBRE"));
}

// A query whose answer is far more than the sockets' buffers hold, streamed as it is read.
const std::string LongAnswer = "SELECT a.*, b.* FROM Facturas a, Facturas b";

TEST_F(ServerDeadlines, ClientsThatStopReadingAreLetGoAtTheWriteDeadline) {
    if (underWine())
        GTEST_SKIP()
            << "socket calls cost some 40 times their native CPU under wine, so the 64 clients' loopback "
               "buffers take seconds to fill before the deadline runs, beyond the test's allowance";
    TdsTestServer server(shortLimits(m_demo.databasePath()));
    ASSERT_TRUE(server.isValid());
    const std::uint16_t port = server.server().port();
    std::vector<tds::SocketHandle> stuck;
    for (int i = 0; i < Clients; ++i) {
        const tds::SocketHandle socket = loggedIn(port, 4096, 4096);
        ASSERT_NE(socket, tds::NoSocket);
        stuck.push_back(socket);
    }
    // All ask at once.
    for (const tds::SocketHandle socket : stuck)
        ASSERT_TRUE(sendMessage(socket, PacketType::SqlBatch, tds::test::batch(LongAnswer)));
    const double served = secondsUntilServed(port, 10000 + 1000 * Deadline);
    EXPECT_GE(served, 0.0) << "not served while the clients did not read";
    // Every one of them let go, without their reading anything more.
    QElapsedTimer timer;
    timer.start();
    while (server.server().sessionCount() > 0 && timer.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(server.server().sessionCount(), 0);
    for (const tds::SocketHandle socket : stuck)
        tds::closeSocket(socket);
    std::cout << "[ figure ] a legitimate client served after " << served << " s with " << Clients
              << " clients not reading and a write deadline of " << Deadline << " s\n";
    QString error;
    EXPECT_TRUE(server.servesAClient(&error)) << error.toStdString();
}

// A client that takes its answer slowly, 64 KiB every 50 ms: each packet is taken well within
// the write deadline, but the answer falls behind the least pace (here 4 MiB/s, which the
// buffers of the loopback connection make plain) and the client is let go.
TEST_F(ServerDeadlines, ClientsThatReadTooSlowlyAreLetGoAtTheLeastPace) {
    tds::ServerSettings settings = shortLimits(m_demo.databasePath());
    settings.answerBytesPerSecond = std::size_t{4} << 20;
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const std::uint16_t port = server.server().port();
    const tds::SocketHandle slow = loggedIn(port);
    ASSERT_NE(slow, tds::NoSocket);
    ASSERT_TRUE(sendMessage(slow, PacketType::SqlBatch, tds::test::batch(LongAnswer)));
    bool ended = false;
    std::size_t taken = 0;
    QElapsedTimer timer;
    timer.start();
    while (!ended && timer.elapsed() < 120000) {
        std::vector<std::uint8_t> some(std::size_t{64} * 1024);
        const std::ptrdiff_t got = tds::receiveSome(slow, some.data(), some.size());
        ended = got < 0;
        taken += got > 0 ? std::size_t(got) : 0;
        QThread::msleep(50);
    }
    EXPECT_TRUE(ended) << "still served after " << taken << " bytes";
    tds::closeSocket(slow);
    std::cout << "[ figure ] a client taking 1.3 MB/s let go after " << seconds(timer) << " s and "
              << (taken >> 10) << " KiB (least pace 4 MiB/s after " << Deadline << " s)\n";
    EXPECT_EQ(server.server().sessionCount(), 0);
    EXPECT_TRUE(servedRaw(port));
}

// How a client that holds a transaction stops taking part.
struct HolderCase {
    const char* name;
    bool asksAndStopsReading; // else it stays silent, as a frozen program does
};

class TransactionHolders : public ServerDeadlines, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(TransactionHolders, LoseTheirTransactionInBoundedTimeAndOthersWritesGoThrough) {
    tds::ServerSettings settings = shortLimits(m_demo.databasePath());
    if (GetParam().asksAndStopsReading)
        settings.transactionIdleSeconds = 3600; // the write deadline alone lets it go
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const std::uint16_t port = server.server().port();
    const auto name = [this] {
        return m_demo.sqlValue(QStringLiteral("SELECT Nombre FROM Pilotos WHERE IdPiloto = 3")).toString();
    };
    const QString before = name();
    // A client idle outside any transaction, which no deadline here lets go.
    const tds::SocketHandle idle = loggedIn(port);
    ASSERT_NE(idle, tds::NoSocket);

    const tds::SocketHandle holder = loggedIn(port, 4096, 4096);
    ASSERT_NE(holder, tds::NoSocket);
    ASSERT_TRUE(sendMessage(
        holder, PacketType::SqlBatch,
        tds::test::batch("BEGIN TRANSACTION; UPDATE Pilotos SET Nombre = 'RETENIDO' WHERE IdPiloto = 3")));
    const tds::test::Reply began = readReply(holder, 5000);
    ASSERT_TRUE(began.complete);
    ASSERT_EQ(tds::test::firstError(began.tokens).number, 0u) << tds::test::firstError(began.tokens).text;
    if (GetParam().asksAndStopsReading) {
        ASSERT_TRUE(sendMessage(holder, PacketType::SqlBatch, tds::test::batch(LongAnswer)));
    }

    QString error;
    auto other = connectOnTheProgramsRoad(server, &error);
    ASSERT_NE(other, nullptr) << error.toStdString();
    // Held at first,
    EXPECT_FALSE(other->execute(OtherWrite, &error).ok());
    EXPECT_TRUE(error.contains(QLatin1String("Lock request time out period exceeded.")))
        << error.toStdString();
    // then through once the holder is let go.
    QElapsedTimer timer;
    timer.start();
    bool written = false;
    while (!written && timer.elapsed() < 10000 + 1000 * Deadline) {
        written = other->execute(OtherWrite, &error).ok();
        if (!written)
            QThread::msleep(100);
    }
    EXPECT_TRUE(written) << error.toStdString();
    std::cout << "[ figure ] " << GetParam().name << ": the lock released after " << seconds(timer)
              << " s (deadline " << Deadline << " s)\n";
    EXPECT_TRUE(endedByServer(holder, 5000));
    tds::closeSocket(holder);
    EXPECT_EQ(name(), QStringLiteral("LIBRE")); // never RETENIDO: rolled back, then the other's
    EXPECT_NE(before, QStringLiteral("LIBRE"));
    EXPECT_FALSE(endedByServer(idle, 200));
    tds::closeSocket(idle);
}

INSTANTIATE_TEST_SUITE_P(Holders, TransactionHolders,
                         ::testing::Values(HolderCase{"StopsReading", true},
                                           HolderCase{"StaysSilent", false}),
                         caseName<HolderCase>);

} // namespace
} // namespace despachos::test
