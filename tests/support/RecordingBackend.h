#pragma once

// A database backend for tests: records every open and every command text in order, answers
// with canned rows (an empty result when none is given), and fails an open or a command on
// request. With a backend behind it (the demo database), commands without a canned answer go
// on to it, so a test can check the exact texts a window sends while real rows come back.
// Install it for the length of a test with ScopedRecordingGateway.

#include "core/DbGateway.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace despachos::test {

struct RecordedOpen {
    QString connectionString;
    bool serverCursor = false;
    int timeoutSeconds = 0;
    QString channel; // "main", "second", or the channel of a connection of its own ("report")
    bool streamRows = false;
};

struct RecordedCommand {
    QString text;
    QString channel;
};

class RecordingBackend : public DbBackend {
public:
    RecordingBackend();
    // Opens and unanswered commands go on to `passThrough` (not owned), e.g. &defaultBackend().
    explicit RecordingBackend(DbBackend* passThrough);
    ~RecordingBackend() override;
    RecordingBackend(const RecordingBackend&) = delete;
    RecordingBackend& operator=(const RecordingBackend&) = delete;

    void setPassThrough(DbBackend* passThrough);

    // Rows for every command whose text is `exactTextOrPrefix` or starts with it. An exact text
    // wins over a prefix, a longer prefix over a shorter one; answering the same text again
    // replaces the rows.
    void answer(const QString& exactTextOrPrefix, QStringList columns, QList<QVariantList> rows = {});
    // Rows for the next matching command only; several are used in the order given, before
    // the standing answers.
    void answerOnce(const QString& exactTextOrPrefix, QStringList columns, QList<QVariantList> rows = {});
    // The next open fails with this driver text.
    void failNextOpen(const QString& errorText);
    // Every matching command (exact text or prefix) fails with this database text.
    void failCommand(const QString& exactTextOrPrefix, const QString& errorText);

    // Every open tried, failed ones included, in order.
    const QList<RecordedOpen>& opens() const;
    // Every command sent, failed ones included, in order.
    const QList<RecordedCommand>& commands() const;
    QStringList commandTexts() const;
    QStringList commandTexts(const QString& channel) const;
    // The connection text of every log-in ahead asked for (prepare), in order.
    QStringList prepared() const;
    // The events in order: "open main S 10", "exec main Exec nuv...", "close main".
    const QStringList& log() const;
    // Connections closed, and connections open right now.
    int closeCount() const;
    int openCount() const;

    // Forgets what was recorded (answers and failures stay).
    void clearRecordings();
    // Forgets everything: recordings, answers and failures.
    void clear();

    std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) override;
    // Goes on to the pass-through backend, which may log in ahead.
    void prepare(const ConnectionOptions& options) override;

    // Shared with the connections it opened, which may outlive it.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Installs a RecordingBackend in the gateway for its lifetime (open connections are closed on
// either side), and goes back to the default backend afterwards.
class ScopedRecordingGateway : public RecordingBackend {
public:
    ScopedRecordingGateway();
    explicit ScopedRecordingGateway(DbBackend* passThrough);
    ~ScopedRecordingGateway() override;
};

} // namespace despachos::test
