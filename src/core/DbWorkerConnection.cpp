#include "core/DbWorkerConnection.h"

#include "core/DbWait.h"
#include "core/DbWorker.h"
#include "core/SqliteBackend.h"

#include <QVariantList>
#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace despachos {

namespace {

QString commandWait(const QString& server) {
    return server.isEmpty() ? QStringLiteral("Esperando a la base de datos")
                            : QStringLiteral("Esperando la respuesta del servidor ") + server;
}

QString refusedMessage() {
    return QStringLiteral("Otra operación con la base de datos estaba en curso; esta no se realizó.");
}

// Runs `job` on `lane`, without waiting; at once without a database thread.
void postTo(const DbWorker::LaneHandle& lane, std::function<void()> job) {
    if (lane)
        lane->post(std::move(job));
    else
        job();
}

// The connection on the database's thread it was opened on, shared by its holder and the cursors
// it gave out: it is used and deleted there, by jobs, and may be asked from the window's thread to
// end its command.
struct Inner {
    DbWorker::LaneHandle lane;
    std::mutex mutex;
    DbConnection* connection = nullptr;
    std::atomic<bool> abandoned{false};

    // Called on the window's thread while a job of this connection runs.
    void giveUp() {
        abandoned = true;
        const std::lock_guard lock(mutex);
        if (connection)
            connection->cancel();
    }
    // On the database's thread.
    void close() {
        DbConnection* closing = nullptr;
        {
            const std::lock_guard lock(mutex);
            std::swap(closing, connection);
        }
        delete closing;
    }
};

// Rows of a cursor read on the database's thread, a block at a time.
class WorkerRowSource final : public RowSource {
public:
    WorkerRowSource(std::shared_ptr<RowSource> source, std::shared_ptr<Inner> inner, QString server)
        : m_source(std::move(source)), m_inner(std::move(inner)), m_server(std::move(server)) {}

    ~WorkerRowSource() override {
        // The cursor ends on its own thread.
        postTo(m_inner->lane, [source = std::move(m_source)] {});
    }

    bool fetch(QVariantList* row, QString* error) override {
        if (m_rows.empty() && !m_ended)
            readBlock();
        if (!m_rows.empty()) {
            *row = std::move(m_rows.front());
            m_rows.pop_front();
            return true;
        }
        if (error)
            *error = std::exchange(m_error, QString());
        return false;
    }

private:
    // Enough rows per trip to the database's thread that a long list costs little waiting, few
    // enough that the first rows of a slow cursor are not held back long.
    static constexpr int BlockRows = 256;

    struct Block {
        std::deque<QVariantList> rows;
        bool ended = false;
        QString error;
    };

    void readBlock() {
        auto block = std::make_shared<Block>();
        const DbWait::Outcome outcome =
            DbWait::run(m_inner->lane, commandWait(m_server), [source = m_source, block] {
                for (int i = 0; i < BlockRows; ++i) {
                    QVariantList row;
                    QString error;
                    if (!source->fetch(&row, &error)) {
                        block->ended = true;
                        block->error = error;
                        return;
                    }
                    block->rows.push_back(std::move(row));
                }
            });
        if (outcome != DbWait::Outcome::Done) {
            m_ended = true;
            if (outcome == DbWait::Outcome::Cancelled) {
                m_inner->giveUp();
                m_error = CancelledCommandMessage();
            } else {
                m_error = refusedMessage();
            }
            // What the abandoned job still reads is dropped on its thread.
            postTo(m_inner->lane, [block] {});
            return;
        }
        m_rows = std::move(block->rows);
        m_ended = block->ended;
        m_error = block->error;
    }

    std::shared_ptr<RowSource> m_source;
    std::shared_ptr<Inner> m_inner;
    QString m_server;
    std::deque<QVariantList> m_rows;
    bool m_ended = false;
    QString m_error;
};

class WorkerConnection final : public DbConnection {
public:
    WorkerConnection(std::unique_ptr<DbConnection> connection, DbWorker::LaneHandle lane, QString server)
        : m_inner(std::make_shared<Inner>()), m_server(std::move(server)) {
        m_inner->lane = std::move(lane);
        m_inner->connection = connection.release();
    }

    ~WorkerConnection() override {
        // Closed on its thread, waited for, so that whoever opens next finds it closed. One in
        // doubt, or one whose thread was given up (a command of another connection holds it), is
        // closed once what its thread runs is over, without waiting.
        auto close = [inner = m_inner] { inner->close(); };
        const DbWorker::LaneHandle& lane = m_inner->lane;
        if (m_inner->abandoned || (lane && lane->givenUp()) || DbWait::active() ||
            DbWait::run(lane, QStringLiteral("Cerrando la conexión"), close) == DbWait::Outcome::Refused)
            postTo(lane, std::move(close));
    }

    RowSet execute(const QString& text, QString* error) override {
        m_answerLost = false;
        if (m_inner->abandoned) {
            if (error)
                *error = CancelledCommandMessage();
            return {};
        }
        struct Answer {
            RowSet rows;
            QString error;
            bool lost = false;
        };
        auto answer = std::make_shared<Answer>();
        const DbWait::Outcome outcome =
            DbWait::run(m_inner->lane, commandWait(m_server), [inner = m_inner, text, answer] {
                DbConnection* connection = inner->connection;
                answer->rows = connection->execute(text, &answer->error);
                answer->lost = !answer->rows.ok() && connection->answerLost();
            });
        if (outcome == DbWait::Outcome::Refused) {
            if (error)
                *error = refusedMessage();
            return {};
        }
        if (outcome == DbWait::Outcome::Cancelled) {
            m_inner->giveUp();
            m_answerLost = true;
            if (error)
                *error = CancelledCommandMessage();
            // The rows of the abandoned command are dropped on their thread.
            postTo(m_inner->lane, [answer] {});
            return {};
        }
        m_answerLost = answer->lost;
        if (error)
            *error = answer->error;
        return std::move(answer->rows).readThrough([this](std::shared_ptr<RowSource> source) {
            return std::make_shared<WorkerRowSource>(std::move(source), m_inner, m_server);
        });
    }

    bool answerLost() const override { return m_answerLost; }
    void cancel() override { m_inner->giveUp(); }
    bool abandoned() const override { return m_inner->abandoned; }

private:
    std::shared_ptr<Inner> m_inner;
    QString m_server;
    bool m_answerLost = false;
};

} // namespace

std::unique_ptr<DbConnection> connectOnWorker(ConnectJob connect, const QString& server, QString* error) {
    struct Opened {
        std::unique_ptr<DbConnection> connection;
        QString error;
    };
    auto opened = std::make_shared<Opened>();
    // The connection lives on the thread it is opened on.
    DbWorker::LaneHandle lane = DbWorker::instance().current();
    const DbWait::Outcome outcome =
        DbWait::run(lane, ConnectingText(server),
                    [connect = std::move(connect), opened] { opened->connection = connect(&opened->error); });
    if (outcome != DbWait::Outcome::Done) {
        if (error)
            *error = outcome == DbWait::Outcome::Cancelled ? CancelledOpenMessage() : refusedMessage();
        // A connection made after the user gave up is closed on its thread.
        postTo(lane, [opened] {});
        return nullptr;
    }
    if (!opened->connection) {
        if (error)
            *error = opened->error;
        return nullptr;
    }
    return std::make_unique<WorkerConnection>(std::move(opened->connection), std::move(lane), server);
}

QString WaitServer(const QString& connectionString) {
    const QString dataSource = dataSourceOf(connectionString);
    return SqliteBackend::isEmbeddedSource(dataSource) ? QString() : dataSource;
}

QString ConnectingText(const QString& server) {
    return server.isEmpty() ? QStringLiteral("Abriendo la base de datos")
                            : QStringLiteral("Conectando con el servidor ") + server;
}

QString CancelledOpenMessage() {
    return QStringLiteral(
        "Se dejó de esperar la conexión con el servidor de base de datos: no se hizo nada.");
}

QString CancelledCommandMessage() {
    return QStringLiteral("Se dejó de esperar la respuesta del servidor de base de datos: lo pedido no se "
                          "leyó y, si era un cambio, no se sabe si se completó.");
}

} // namespace despachos
