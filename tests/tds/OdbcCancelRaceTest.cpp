// "Cancelar" (or a caller's own time-out) from another thread at any moment around the start of a
// command, through the real driver (unixODBC, FreeTDS) against the protocol test server: the
// cancel meets either no statement or one fully made and not yet freed, so nothing crashes; the
// command ends as cancelled (not sent) or as a lost answer, never as a success it was not; and the
// connection is never used again nor kept.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/OdbcBackend.h"
#include "core/OdbcPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace despachos::test {
namespace {

const QString MenuFolders = QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'");
const QString Cancelled = QStringLiteral("La operación se canceló.");

// Rounds of the race; each one cancels a little later than the one before, from well before the
// command is asked for to well into its wait for the answer.
constexpr int Rounds = 60;
constexpr int SpinsPerRound = 4000;
constexpr int OffsetOf(int round) {
    return (round - Rounds / 3) * SpinsPerRound;
}

class OdbcCancelRace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        TdsTestServer::clearKeptConnections();
        TdsTestServer::writeTimeouts(m_demo.settingsPath(), 5, 120);
        m_server = std::make_unique<TdsTestServer>(m_demo.databasePath());
        ASSERT_TRUE(m_server->isValid());
        m_server->useAsMainConnection();
    }
    void TearDown() override {
        if (m_server)
            m_server->stop();
    }

    // A connection of the backend itself, on this thread.
    std::unique_ptr<DbConnection> connect() {
        ConnectionOptions options;
        options.connectionString = runContext().MainConnectionString;
        QString error;
        OdbcBackend backend;
        std::unique_ptr<DbConnection> connection = backend.connect(options, &error);
        EXPECT_NE(connection, nullptr) << error.toStdString();
        return connection;
    }

    // How one round ended.
    struct Round {
        bool ok = false;
        bool answerLost = false;
        QString error;
        bool sent = false;
    };

    // Runs MenuFolders while another thread cancels it: `offset` spins after the command was
    // asked for, or, negative, as many before.
    Round race(DbConnection& connection, int offset) {
        const int before = m_server->totals().requests;
        // Both threads running before either starts its count.
        std::atomic<bool> ready{false};
        std::atomic<bool> started{false};
        std::thread canceller([&] {
            ready = true;
            while (!started.load()) {
            }
            spin(offset);
            connection.cancel();
        });
        Round round;
        while (!ready.load())
            std::this_thread::yield();
        started = true;
        spin(-offset);
        const RowSet rows = connection.execute(MenuFolders, &round.error);
        canceller.join();
        round.ok = rows.ok();
        round.answerLost = connection.answerLost();
        round.sent = m_server->totals().requests > before;
        return round;
    }
    static void spin(int spins) {
        std::atomic<int> spun{0};
        while (spun.fetch_add(1, std::memory_order_relaxed) < spins) {
        }
    }

    // Once cancelled, the connection runs nothing more and is not kept.
    void expectDropped(std::unique_ptr<DbConnection> connection) {
        QString error;
        EXPECT_FALSE(connection->execute(MenuFolders, &error).ok());
        EXPECT_EQ(error, Cancelled);
        connection.reset();
        EXPECT_EQ(OdbcPool::instance().keptCount(), 0);
    }

    QString lostRead() const {
        return QStringLiteral("No se pudieron leer los datos: se perdió la conexión con el servidor %1.")
            .arg(m_server->dataSource());
    }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
    std::unique_ptr<TdsTestServer> m_server;
};

// A server that answers nothing but a cancel: the command ends by its cancel, or, where the
// driver let a cancel that came before the command went out pass, at the command's time-out;
// never with rows.
TEST_F(OdbcCancelRace, EveryCancelAroundTheStartEndsTheCommand) {
    TdsTestServer::writeTimeouts(m_demo.settingsPath(), 5, 2);
    int unsent = 0;
    int lost = 0;
    for (int i = 0; i < Rounds; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<DbConnection> connection = connect();
        ASSERT_NE(connection, nullptr);
        // Held once logged in: the log-in's session settings are answered.
        m_server->server().setHoldBatches(true);
        const Round round = race(*connection, OffsetOf(i));
        m_server->server().setHoldBatches(false);
        EXPECT_FALSE(round.ok);
        if (round.answerLost) {
            ++lost;
            EXPECT_EQ(round.error.section(u'\n', 0, 0), lostRead()) << round.error.toStdString();
        } else {
            ++unsent;
            EXPECT_EQ(round.error, Cancelled);
            EXPECT_FALSE(round.sent);
        }
        expectDropped(std::move(connection));
    }
    EXPECT_EQ(unsent + lost, Rounds);
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
}

// A server that answers: a cancel that came too late for the command leaves its rows, one in time
// ends it; either way the connection is dropped.
TEST_F(OdbcCancelRace, ACancelAtAnyMomentDropsTheConnection) {
    int answered = 0;
    int ended = 0;
    for (int i = 0; i < Rounds; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<DbConnection> connection = connect();
        ASSERT_NE(connection, nullptr);
        const Round round = race(*connection, OffsetOf(i));
        if (round.ok) {
            ++answered;
            EXPECT_TRUE(round.error.isEmpty()) << round.error.toStdString();
        } else {
            ++ended;
            EXPECT_TRUE(round.error == Cancelled || (round.answerLost && round.error.startsWith(lostRead())))
                << round.error.toStdString();
        }
        expectDropped(std::move(connection));
    }
    EXPECT_EQ(answered + ended, Rounds);
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
}

} // namespace
} // namespace despachos::test
