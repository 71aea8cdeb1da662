// The protocol test server short of resources or asked for costly work: a session or statement
// that gets no thread is refused with SQL Server's error 17300 and the server goes on (through
// the thread seam; under a real process limit in UnixLimitsTest_unix.cpp); a call of 100,000
// parameters and a value of 32 MB in the smallest packets cost little CPU; 32 rows of 30 MB pass
// under a fixed memory budget, a row and batches beyond the sessions' and the server's memory are
// refused with 701 (a row the database engine builds too, before it grows past the server's
// budget); a parameter or procedure name that is no plain name is refused, never run.

#include "DemoDatabase.h"
#include "ProcessUsage.h"
#include "RawTdsClient.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/OdbcBackend.h"
#include "suitedb/EngineHeap.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

namespace despachos::test {
namespace {

// The engine counts its heap from before this program's first connection, as `serve` has it.
const bool engineHeapCounted = suitedb::countEngineHeap();

using tds::Bytes;
using tds::PacketType;
using tds::test::firstError;
using tds::test::loggedIn;
using tds::test::readReply;
using tds::test::sendMessage;

// Threads as the system gives them, or none while `failing` is set: pthread_create's EAGAIN.
tds::ThreadStarter failingWhile(const std::shared_ptr<std::atomic<bool>>& failing) {
    return [failing](std::function<void()> body) {
        if (*failing)
            throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
        return std::thread(std::move(body));
    };
}

class ServerResources : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_demo.isValid()); }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
};

TEST_F(ServerResources, ASessionWithoutAThreadIsRefusedAndTheServerGoesOn) {
    const auto failing = std::make_shared<std::atomic<bool>>(false);
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.threadStarter = failingWhile(failing);
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle served = loggedIn(server.server().port());
    ASSERT_NE(served, tds::NoSocket);

    *failing = true;
    const tds::SocketHandle refused = tds::test::connectTo(server.server().port());
    ASSERT_NE(refused, tds::NoSocket);
    const tds::test::Reply reply = readReply(refused, 5000);
    EXPECT_TRUE(reply.complete);
    EXPECT_EQ(firstError(reply.tokens).number, 17300u);
    EXPECT_EQ(firstError(reply.tokens).text, "The server could not start a thread for this session: "
                                             "pthread_create: Resource temporarily unavailable.");
    EXPECT_TRUE(tds::test::endedByServer(refused, 5000));
    tds::closeSocket(refused);
    EXPECT_EQ(server.server().sessionCount(), 1);

    *failing = false;
    QString error;
    EXPECT_TRUE(server.servesAClient(&error)) << error.toStdString();
    // The session that had its thread was never disturbed.
    ASSERT_TRUE(sendMessage(served, PacketType::SqlBatch, tds::test::batch("SELECT IDVER FROM SYSDATA")));
    EXPECT_EQ(tds::test::lastDoneCount(readReply(served, 5000).tokens), 1u);
    tds::closeSocket(served);
}

TEST_F(ServerResources, AStatementWithoutAThreadIsRefusedAndItsSessionGoesOn) {
    const auto failing = std::make_shared<std::atomic<bool>>(false);
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.threadStarter = failingWhile(failing);
    TdsTestServer server(std::move(settings));
    ASSERT_TRUE(server.isValid());
    QString error;
    auto connection =
        OdbcBackend::connectQtSql(QStringLiteral("QODBC"), OdbcConnectionText::text(server.dataSource(), 10),
                                  OdbcConnectionText::connectOptions(10), false, &error);
    ASSERT_NE(connection, nullptr) << error.toStdString();
    const auto name = [this] {
        return m_demo.sqlValue(QStringLiteral("SELECT Nombre FROM Pilotos WHERE IdPiloto = 3")).toString();
    };
    const QString before = name();

    *failing = true;
    EXPECT_FALSE(
        connection->execute(QStringLiteral("UPDATE Pilotos SET Nombre = 'UNO' WHERE IdPiloto = 3"), &error)
            .ok());
    EXPECT_TRUE(error.contains(QLatin1String("The server could not start a thread for this statement: "
                                             "pthread_create: Resource temporarily unavailable.")))
        << error.toStdString();
    EXPECT_EQ(name(), before); // not run

    *failing = false;
    RowSet rows = connection->execute(QStringLiteral("SELECT IDVER FROM SYSDATA"), &error);
    EXPECT_EQ(rows.text(QStringLiteral("IDVER")), QStringLiteral("1.0.0.250")) << error.toStdString();
}

TEST_F(ServerResources, OneHundredThousandRpcParametersCostLittle) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    constexpr int Count = 100000;
    std::string statement = "SELECT COUNT(*) AS N FROM SYSDATA WHERE 99999 IN (";
    std::string declaration;
    for (int i = 0; i < Count; ++i) {
        statement += (i == 0 ? "@p" : ", @p") + std::to_string(i);
        declaration += (i == 0 ? "@p" : ", @p") + std::to_string(i) + " int";
    }
    statement += ")";
    tds::test::RpcMessage call = tds::test::RpcMessage::executeSql();
    call.text("", statement).text("", declaration);
    for (int i = 0; i < Count; ++i)
        call.integer("@p" + std::to_string(i), i);
    const tds::SocketHandle socket = loggedIn(server.server().port());
    ASSERT_NE(socket, tds::NoSocket);
    const double before = processCpuSeconds();
    ASSERT_TRUE(sendMessage(socket, PacketType::Rpc, call.bytes()));
    const tds::test::Reply reply = readReply(socket, 60000);
    const double used = processCpuSeconds() - before;
    tds::closeSocket(socket);
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(firstError(reply.tokens).number, 0u) << firstError(reply.tokens).text;
    EXPECT_EQ(tds::test::lastDoneCount(reply.tokens), 1u); // the one row of COUNT(*)
    std::cout << "[ figure ] " << Count << " parameters: " << used << " s of CPU\n";
    EXPECT_LT(used, 10.0); // the linear search took 24 s
}

TEST_F(ServerResources, ALargeValueInTheSmallestPacketsCostsLittle) {
    if (underWine())
        GTEST_SKIP() << "wine's socket layer spends some 9 s of CPU on the 63,000 packets (0.2 s natively), "
                        "too near the bound for the server's own cost to show";
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle socket = loggedIn(server.server().port(), 512);
    ASSERT_NE(socket, tds::NoSocket);
    const double before = processCpuSeconds();
    ASSERT_TRUE(
        sendMessage(socket, PacketType::SqlBatch, tds::test::batch("SELECT zeroblob(32000000) AS X"), 512));
    const tds::test::Reply reply = readReply(socket, 60000, false);
    const double used = processCpuSeconds() - before;
    tds::closeSocket(socket);
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(reply.largestPacket, 512u);
    EXPECT_EQ(reply.smallestPacket, 512u); // every packet but the last full
    EXPECT_GT(reply.packets, 32000000u / 504);
    EXPECT_EQ(tds::test::lastDoneCount(reply.tokens), 1u);
    std::cout << "[ figure ] 32 MB value in " << reply.packets << " packets of 512 bytes: " << used
              << " s of CPU\n";
    EXPECT_LT(used, 10.0); // erasing each packet from the front took 49 s
}

TEST_F(ServerResources, LargeRowsPassUnderAFixedMemoryBudget) {
    if (underWine())
        GTEST_SKIP()
            << "wine's loopback (some 19 MB/s) cannot carry the 960 MB of rows within the test's time";
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle socket = loggedIn(server.server().port());
    ASSERT_NE(socket, tds::NoSocket);
    // The peak of this process's memory starts again from what it holds now.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long startKiB = residentKiB();
    ASSERT_TRUE(sendMessage(socket, PacketType::SqlBatch,
                            tds::test::batch("SELECT zeroblob(30000000) AS X FROM Facturas LIMIT 32")));
    const tds::test::Reply reply = readReply(socket, 60000, false);
    const long peakKiB = peakResidentKiB();
    tds::closeSocket(socket);
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(tds::test::lastDoneCount(reply.tokens), 32u);
    ASSERT_GT(startKiB, 0);
    const double grownMiB = double(peakKiB - startKiB) / 1024.0;
    std::cout << "[ figure ] 32 rows of 30 MB: the peak grew by " << grownMiB << " MiB\n";
    EXPECT_LT(grownMiB, 256.0); // holding the rows to type them took 1.1 GiB
}

// A row of sixteen values of 30 MB: more than a session may hold. It is refused before its
// values are copied out of the database's statement, which has made them by then (each value at
// most 32 MiB), and the session goes on.
TEST_F(ServerResources, ARowBeyondTheSessionsMemoryIsRefusedAndTheSessionGoesOn) {
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    TdsTestServer server(settings);
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle socket = loggedIn(server.server().port());
    ASSERT_NE(socket, tds::NoSocket);
    std::string row = "SELECT zeroblob(30000000) AS C1";
    for (int i = 2; i <= 16; ++i)
        row += ", zeroblob(30000000) AS C" + std::to_string(i);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long startKiB = residentKiB();
    ASSERT_TRUE(sendMessage(socket, PacketType::SqlBatch, tds::test::batch(row)));
    const tds::test::Reply refused = readReply(socket, 60000);
    const long peakKiB = peakResidentKiB();
    ASSERT_TRUE(refused.complete);
    EXPECT_EQ(firstError(refused.tokens).number, 701u);
    EXPECT_EQ(firstError(refused.tokens).text,
              "There is insufficient system memory in resource pool 'default' to run this query.");
    ASSERT_TRUE(sendMessage(socket, PacketType::SqlBatch, tds::test::batch("SELECT IDVER FROM SYSDATA")));
    EXPECT_EQ(tds::test::lastDoneCount(readReply(socket, 5000).tokens), 1u);
    tds::closeSocket(socket);
    const double grownMiB = double(peakKiB - startKiB) / 1024.0;
    std::cout << "[ figure ] a row of 16 x 30 MB: the peak grew by " << grownMiB << " MiB (budget "
              << (settings.serverMemory >> 20) << " MiB in all)\n";
    EXPECT_LT(grownMiB, double(settings.serverMemory >> 20)); // it reached 1,379 MiB
}

// A row whose values the database engine builds before any can be read (sixteen texts of 8 MB):
// the engine may hold only what the server's budget leaves it, so that the statement fails
// before the server has grown past it. The session hears 701 and goes on, and so do the others.
TEST_F(ServerResources, ARowTheEngineBuildsBeyondTheServersMemoryIsRefused) {
    ASSERT_TRUE(engineHeapCounted) << "the engine's heap is counted from before the first connection";
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    settings.serverMemory = std::size_t{64} << 20;
    settings.sessionMemory = std::size_t{48} << 20;
    TdsTestServer server(settings);
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle other = loggedIn(server.server().port());
    const tds::SocketHandle socket = loggedIn(server.server().port());
    ASSERT_NE(other, tds::NoSocket);
    ASSERT_NE(socket, tds::NoSocket);
    const std::string value = "replace(zeroblob(4000000), x'00', 'ab')";
    std::string row = "SELECT " + value + " AS C1";
    for (int i = 2; i <= 16; ++i)
        row += ", " + value + " AS C" + std::to_string(i);
    suitedb::engineHeapPeak(); // the peak starts again from here
    ASSERT_TRUE(sendMessage(socket, PacketType::SqlBatch, tds::test::batch(row)));
    const tds::test::Reply refused = readReply(socket, 60000);
    EXPECT_LE(suitedb::engineHeapPeak(), settings.serverMemory);
    ASSERT_TRUE(refused.complete);
    EXPECT_EQ(firstError(refused.tokens).number, 701u);
    EXPECT_EQ(firstError(refused.tokens).text,
              "There is insufficient system memory in resource pool 'default' to run this query.");
    for (const tds::SocketHandle session : {socket, other}) {
        ASSERT_TRUE(
            sendMessage(session, PacketType::SqlBatch, tds::test::batch("SELECT IDVER FROM SYSDATA")));
        const tds::test::Reply served = readReply(session, 5000);
        EXPECT_EQ(firstError(served.tokens).number, 0u) << firstError(served.tokens).text;
        EXPECT_EQ(tds::test::lastDoneCount(served.tokens), 1u);
    }
    tds::closeSocket(socket);
    tds::closeSocket(other);
}

// Sessions that all send a batch of almost 16 MiB at once: those the server's memory has no room
// for are refused, the others answered, and none is dropped.
TEST_F(ServerResources, ManyLargeBatchesAtOnceStayWithinTheServersMemory) {
    if (underWine())
        GTEST_SKIP()
            << "wine's loopback (some 19 MB/s) cannot carry the 64 batches of 16 MiB within the test's time";
    tds::ServerSettings settings = TdsTestServer::settingsFor(m_demo.databasePath());
    TdsTestServer server(settings);
    ASSERT_TRUE(server.isValid());
    constexpr int Sessions = 64;
    std::vector<tds::SocketHandle> sockets;
    for (int i = 0; i < Sessions; ++i) {
        sockets.push_back(loggedIn(server.server().port()));
        ASSERT_NE(sockets.back(), tds::NoSocket);
    }
    // One message for all, sent as it is: 8 million characters of UTF-16 and the statement around them.
    const Bytes packets = tds::packetize(
        PacketType::SqlBatch, tds::test::batch("SELECT '" + std::string(8300000, 'x') + "' AS X"), 4096);
    ASSERT_GT(packets.size(), std::size_t{15} << 20);
    ASSERT_LT(packets.size(), std::size_t{16} << 20);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long startKiB = residentKiB();
    std::atomic<int> answered{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (const tds::SocketHandle socket : sockets)
        clients.emplace_back([&, socket] {
            if (!tds::test::sendAll(socket, packets))
                return;
            const tds::test::Reply reply = readReply(socket, 120000, false);
            if (!reply.complete)
                return;
            const std::uint32_t error = firstError(reply.tokens).number;
            if (error == 0)
                ++answered;
            else if (error == 701)
                ++refused;
        });
    for (std::thread& client : clients)
        client.join();
    const long peakKiB = peakResidentKiB();
    for (const tds::SocketHandle socket : sockets)
        tds::closeSocket(socket);
    // Every client hears an answer or the refusal. How many get through depends on the order the
    // messages arrive in: when all 64 are half-way in at once, the budget may refuse every one.
    EXPECT_EQ(answered + refused, Sessions);
    const double grownMiB = double(peakKiB - startKiB) / 1024.0;
    std::cout << "[ figure ] " << Sessions << " batches of " << (packets.size() >> 10)
              << " KiB at once: " << answered << " answered, " << refused << " refused; the peak grew by "
              << grownMiB << " MiB (budget " << (settings.serverMemory >> 20) << " MiB)\n";
    EXPECT_LT(grownMiB, double(settings.serverMemory >> 20)); // it reached 1,838 MiB
}

// A call whose names would read as more of the command text: refused, nothing run.
struct NameCase {
    const char* name;
    const char* procedure;
    const char* parameter;
    const char* error;
};

class RpcNames : public ServerResources, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RpcNames, ThatAreNoPlainNamesAreRefused) {
    TdsTestServer server(m_demo.databasePath());
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle socket = loggedIn(server.server().port());
    ASSERT_NE(socket, tds::NoSocket);
    const auto call = [socket](const tds::test::RpcMessage& message) {
        EXPECT_TRUE(sendMessage(socket, PacketType::Rpc, message.bytes()));
        return readReply(socket, 10000);
    };
    // Spliced into the command text, the first would run as "... @IdCD=1, @OPCION='C'".
    tds::test::RpcMessage hostile(GetParam().procedure);
    hostile.text(GetParam().parameter, "C");
    const tds::test::Reply refused = call(hostile);
    ASSERT_TRUE(refused.complete);
    EXPECT_EQ(firstError(refused.tokens).number, 50000u);
    EXPECT_EQ(firstError(refused.tokens).text, GetParam().error);
    // The same call with plain names runs.
    tds::test::RpcMessage plain("nuvGetDespachos");
    plain.text("@OPCION", "C").integer("@IdCD", 1);
    const tds::test::Reply ran = call(plain);
    ASSERT_TRUE(ran.complete);
    EXPECT_EQ(firstError(ran.tokens).number, 0u) << firstError(ran.tokens).text;
    tds::closeSocket(socket);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RpcNames,
    ::testing::Values(NameCase{"ParameterWithAnother", "nuvGetDespachos", "@IdCD=1, @OPCION",
                               "Incorrect parameter name '@IdCD=1, @OPCION'."},
                      NameCase{"ParameterWithoutAt", "nuvGetDespachos", "OPCION",
                               "Incorrect parameter name 'OPCION'."},
                      NameCase{"ProcedureWithAStatement", "nuvGetDespachos; DELETE FROM Pilotos", "@OPCION",
                               "Incorrect procedure name 'nuvGetDespachos; DELETE FROM Pilotos'."}),
    [](const ::testing::TestParamInfo<NameCase>& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace despachos::test
