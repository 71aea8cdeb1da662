/*
 * Records and fakes database traffic for tests: a backend that logs every prepare, open and
 * command, answers commands from canned row sets or fails them by text prefix, and can forward to
 * a real backend. The backend and every connection it opens share one State through shared_ptr, so
 * a connection that outlives the backend still records into it. A command is checked against the
 * failures first, then the one-time answers, then the lasting answers, then the pass-through
 * connection; with none of these it gets an empty result.
 */
#include "RecordingBackend.h"

#include "core/DbWorker.h"

#include <future>
#include <optional>

namespace despachos::test {

namespace {

// A canned result; key is either the exact command text or a prefix of it.
struct Canned {
    QString key;
    QStringList columns;
    QList<QVariantList> rows;
};

struct Failure {
    QString key;
    QString text;
};

bool matches(const QString& key, const QString& text) {
    return text.startsWith(key);
}

// The entry answering a text: the exact one, else the longest prefix.
template <typename T> const T* bestMatch(const QList<T>& entries, const QString& text) {
    const T* best = nullptr;
    for (const T& entry : entries) {
        // An exact key returns at once; among prefixes the longest wins, and on equal length the
        // earlier entry. For "SELECT * FROM t", the keys "SELECT" and "SELECT *" give "SELECT *".
        if (entry.key == text)
            return &entry;
        if (matches(entry.key, text) && (!best || entry.key.size() > best->key.size()))
            best = &entry;
    }
    return best;
}

} // namespace

// State shared by the backend and its connections. open counts connections alive now; closed
// counts those destroyed since the last clearRecordings.
struct RecordingBackend::State {
    DbBackend* passThrough = nullptr;
    QList<Canned> answers;
    QList<Canned> onceAnswers;
    QList<Failure> failures;
    std::optional<QString> nextOpenFailure;
    QList<RecordedOpen> opens;
    QList<RecordedCommand> commands;
    QStringList prepared;
    QStringList log;
    int closed = 0;
    int open = 0;
};

namespace {

// The connection handed out by connect: it records each command under its channel and wraps the
// pass-through connection, which is null when there is no pass-through.
class RecordingConnection final : public DbConnection {
public:
    RecordingConnection(std::shared_ptr<RecordingBackend::State> state, QString channel,
                        std::unique_ptr<DbConnection> inner)
        : m_state(std::move(state)), m_channel(std::move(channel)), m_inner(std::move(inner)) {}

    ~RecordingConnection() override;

    RowSet execute(const QString& text, QString* error) override;
    bool answerLost() const override { return m_inner && m_inner->answerLost(); }
    void cancel() override {
        if (m_inner)
            m_inner->cancel();
    }

private:
    std::shared_ptr<RecordingBackend::State> m_state;
    QString m_channel;
    std::unique_ptr<DbConnection> m_inner;
};

RecordingConnection::~RecordingConnection() {
    // The inner connection is destroyed first, so the close is logged only after the real
    // connection has ended.
    m_inner.reset();
    ++m_state->closed;
    --m_state->open;
    m_state->log.append(QStringLiteral("close ") + m_channel);
}

RowSet RecordingConnection::execute(const QString& text, QString* error) {
    RecordingBackend::State& s = *m_state;
    s.commands.append({text, m_channel});
    s.log.append(QStringLiteral("exec ") + m_channel + u' ' + text);

    // Failures come before every answer, so failCommand overrides an answer set for the same text.
    if (const Failure* failure = bestMatch(s.failures, text)) {
        if (error)
            *error = failure->text;
        return {};
    }
    // The first matching one-time answer in the order added is taken, exact or prefix and not the
    // longest, and removed, so a repeated command falls through to the next entry.
    for (qsizetype i = 0; i < s.onceAnswers.size(); ++i) {
        if (s.onceAnswers.at(i).key == text || matches(s.onceAnswers.at(i).key, text)) {
            Canned canned = s.onceAnswers.takeAt(i);
            return RowSet(std::move(canned.columns), std::move(canned.rows));
        }
    }
    // Lasting answers are copied, not consumed, so they answer any number of times.
    if (const Canned* canned = bestMatch(s.answers, text))
        return RowSet(canned->columns, canned->rows);
    if (m_inner)
        return m_inner->execute(text, error);
    return RowSet(QStringList(), QList<QVariantList>());
}

} // namespace

RecordingBackend::RecordingBackend() : m_state(std::make_shared<State>()) {}

RecordingBackend::RecordingBackend(DbBackend* passThrough) : RecordingBackend() {
    m_state->passThrough = passThrough;
}

RecordingBackend::~RecordingBackend() = default;

void RecordingBackend::setPassThrough(DbBackend* passThrough) {
    m_state->passThrough = passThrough;
}

// Giving an answer for a key already present replaces its rows instead of adding a second entry.
void RecordingBackend::answer(const QString& exactTextOrPrefix, QStringList columns,
                              QList<QVariantList> rows) {
    for (Canned& canned : m_state->answers) {
        if (canned.key == exactTextOrPrefix) {
            canned.columns = std::move(columns);
            canned.rows = std::move(rows);
            return;
        }
    }
    m_state->answers.append({exactTextOrPrefix, std::move(columns), std::move(rows)});
}

void RecordingBackend::answerOnce(const QString& exactTextOrPrefix, QStringList columns,
                                  QList<QVariantList> rows) {
    // Unlike answer, repeated keys queue up: each call answers one more matching command.
    m_state->onceAnswers.append({exactTextOrPrefix, std::move(columns), std::move(rows)});
}

void RecordingBackend::failNextOpen(const QString& errorText) {
    // Only the next connect fails; connect clears the failure once it is used.
    m_state->nextOpenFailure = errorText;
}

void RecordingBackend::failCommand(const QString& exactTextOrPrefix, const QString& errorText) {
    m_state->failures.append({exactTextOrPrefix, errorText});
}

const QList<RecordedOpen>& RecordingBackend::opens() const {
    return m_state->opens;
}

const QList<RecordedCommand>& RecordingBackend::commands() const {
    return m_state->commands;
}

QStringList RecordingBackend::commandTexts() const {
    QStringList texts;
    for (const RecordedCommand& command : m_state->commands)
        texts.append(command.text);
    return texts;
}

QStringList RecordingBackend::commandTexts(const QString& channel) const {
    QStringList texts;
    for (const RecordedCommand& command : m_state->commands)
        if (command.channel == channel)
            texts.append(command.text);
    return texts;
}

QStringList RecordingBackend::prepared() const {
    // Log-ins ahead are posted to the database's thread and never waited for: those asked so far
    // are recorded once every job posted there before this one has run.
    DbWorker& worker = DbWorker::instance();
    // Waiting from the worker's own thread would never return, so the flush is skipped there and
    // also when no lane is current.
    if (const DbWorker::LaneHandle lane = worker.current(); lane && !worker.onWorkerThread()) {
        std::promise<void> reached;
        lane->post([&reached] { reached.set_value(); });
        reached.get_future().wait();
    }
    return m_state->prepared;
}

const QStringList& RecordingBackend::log() const {
    return m_state->log;
}

int RecordingBackend::closeCount() const {
    return m_state->closed;
}

int RecordingBackend::openCount() const {
    return m_state->open;
}

// Answers, failures, the pending open failure and the count of live connections are kept; only the
// recordings and the closed count restart.
void RecordingBackend::clearRecordings() {
    m_state->opens.clear();
    m_state->commands.clear();
    m_state->prepared.clear();
    m_state->log.clear();
    m_state->closed = 0;
}

void RecordingBackend::clear() {
    clearRecordings();
    m_state->answers.clear();
    m_state->onceAnswers.clear();
    m_state->failures.clear();
    m_state->nextOpenFailure.reset();
}

void RecordingBackend::prepare(const ConnectionOptions& options) {
    // Recorded before forwarding, so it is listed even when there is no pass-through.
    m_state->prepared.append(options.connectionString);
    if (m_state->passThrough)
        m_state->passThrough->prepare(options);
}

std::unique_ptr<DbConnection> RecordingBackend::connect(const ConnectionOptions& options, QString* error) {
    State& s = *m_state;
    s.opens.append({options.connectionString, options.serverCursor, options.timeoutSeconds, options.channel,
                    options.streamRows});
    QString entry = QStringLiteral("open ") + options.channel;
    if (options.serverCursor)
        entry += QStringLiteral(" S");
    // For example, channel "main" with a server cursor and a 30 s time-out logs "open main S 30".
    if (options.timeoutSeconds > 0)
        entry += u' ' + QString::number(options.timeoutSeconds);
    s.log.append(entry);
    // An injected failure returns before the pass-through is asked, so no real connection is
    // opened.
    if (s.nextOpenFailure) {
        if (error)
            *error = *s.nextOpenFailure;
        s.nextOpenFailure.reset();
        s.log.append(QStringLiteral("open failed ") + options.channel);
        return nullptr;
    }
    std::unique_ptr<DbConnection> inner;
    if (s.passThrough) {
        inner = s.passThrough->connect(options, error);
        // A pass-through failure leaves its own error in *error and is not counted as open.
        if (!inner) {
            s.log.append(QStringLiteral("open failed ") + options.channel);
            return nullptr;
        }
    }
    // Only connections actually handed out are counted; the connection's destructor takes the
    // count back.
    ++s.open;
    return std::make_unique<RecordingConnection>(m_state, options.channel, std::move(inner));
}

// Installs this recorder as db()'s backend for as long as the object lives.
ScopedRecordingGateway::ScopedRecordingGateway() {
    db().setBackend(this);
}

ScopedRecordingGateway::ScopedRecordingGateway(DbBackend* passThrough) : RecordingBackend(passThrough) {
    db().setBackend(this);
}

ScopedRecordingGateway::~ScopedRecordingGateway() {
    // The backend is reset to none rather than to whatever was installed before.
    db().setBackend(nullptr);
}

} // namespace despachos::test
