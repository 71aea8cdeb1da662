// The gateway's commands run on the database's own thread, one at a time and in order, while the
// window's thread waits in its event loop: its timers go on, the user's input is held back, and
// "Cancelar" ends the wait at once and drops the connection in doubt. A backend whose commands
// wait at a gate the test opens stands in for a server that does not answer.

#include "core/DbWorker.h"

#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/DbRoutines.h"
#include "core/DbWait.h"
#include "core/DbWorkerConnection.h"
#include "core/RunContext.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace despachos;
using namespace despachos::test;

namespace {

// Commands wait while the gate is shut; each command, cancel and close is counted.
class GatedBackend final : public DbBackend {
public:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool shut = false;
        QString only;         // when set, only this command waits at the shut gate
        bool entered = false; // a command reached the shut gate
        QStringList commands;
        QList<QThread*> threads;
        std::atomic<int> cancels{0};
        std::atomic<int> closes{0};
    };

    void shut(const QString& only = QString()) {
        const std::lock_guard lock(m_state->mutex);
        m_state->shut = true;
        m_state->only = only;
        m_state->entered = false;
    }
    void open() {
        const std::lock_guard lock(m_state->mutex);
        m_state->shut = false;
        m_state->opened.notify_all();
    }
    bool commandWaits() {
        const std::lock_guard lock(m_state->mutex);
        return m_state->entered;
    }
    QStringList commands() {
        const std::lock_guard lock(m_state->mutex);
        return m_state->commands;
    }
    QList<QThread*> threads() {
        const std::lock_guard lock(m_state->mutex);
        return m_state->threads;
    }
    int cancels() const { return m_state->cancels; }
    int closes() const { return m_state->closes; }

    std::unique_ptr<DbConnection> connect(const ConnectionOptions&, QString*) override {
        return std::make_unique<Connection>(m_state);
    }

private:
    class Connection final : public DbConnection {
    public:
        explicit Connection(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        ~Connection() override { ++m_state->closes; }
        RowSet execute(const QString& text, QString*) override {
            std::unique_lock lock(m_state->mutex);
            m_state->commands.append(text);
            m_state->threads.append(QThread::currentThread());
            if (!m_state->only.isEmpty() && text != m_state->only)
                return RowSet({QStringLiteral("N")}, {{text.size()}});
            m_state->entered = m_state->shut;
            m_state->opened.wait(lock, [this] { return !m_state->shut; });
            return RowSet({QStringLiteral("N")}, {{text.size()}});
        }
        void cancel() override { ++m_state->cancels; }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Records what the wait view is asked to show.
class RecordingView final : public WaitView {
public:
    void show(const QString& what, qint64) override { shown.append(what); }
    void hide() override { ++hidden; }
    bool takesInput(const QObject*) const override { return false; }
    QStringList shown;
    int hidden = 0;
};

// Counts the key presses that reach a widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

// A window on screen and the key presses that reach it.
struct WatchedWindow {
    WatchedWindow() {
        window.show();
        window.installEventFilter(&keys);
    }
    QWidget window;
    KeyCounter keys;
};

class DbWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        runContext().MainConnectionString = QStringLiteral("Data Source=sqlite:gated");
        db().setBackend(&backend);
        DbWait::setView(&view);
    }
    void TearDown() override {
        backend.open();
        db().CloseDb();
        db().CloseDb2();
        EXPECT_TRUE(QTest::qWaitFor([] { return !DbWorker::instance().busy(); }, 10000));
        db().setBackend(nullptr);
        DbWait::setView(nullptr);
    }

    GatedBackend backend;
    RecordingView view;
    ScopedScriptedUi ui;
};

TEST_F(DbWorkerTest, CommandsRunOnTheDatabaseThreadOneAtATimeInOrder) {
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    const QStringList texts = {QStringLiteral("Exec uno"), QStringLiteral("Exec dos"),
                               QStringLiteral("Exec tres")};
    for (const QString& text : texts) {
        RowSet rows = db().RunQuery(text);
        ASSERT_TRUE(rows.ok());
        EXPECT_EQ(rows.value(0).toInt(), text.size());
    }
    db().CloseDb();
    EXPECT_EQ(backend.commands(), texts);
    const QList<QThread*> threads = backend.threads();
    ASSERT_EQ(threads.size(), 3);
    EXPECT_NE(threads.first(), QThread::currentThread());
    EXPECT_EQ(threads.count(threads.first()), 3);
    // Closed on its thread before the gateway's close returned.
    EXPECT_EQ(backend.closes(), 1);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(DbWorkerTest, WhileACommandWaitsTimersRunInputIsHeldBackAndTheWaitShows) {
    WatchedWindow watched;
    QWidget& window = watched.window;
    const KeyCounter& keys = watched.keys;
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    backend.shut();
    int ticks = 0;
    bool activeInTick = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        activeInTick = activeInTick || DbWait::active();
        QTest::keyClick(&window, Qt::Key_A);
        // The gate opens once the wait has shown.
        if (!view.shown.isEmpty())
            backend.open();
    });
    timer.start(20);
    RowSet rows = db().RunQuery(QStringLiteral("Exec lento"));
    timer.stop();
    EXPECT_TRUE(rows.ok());
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(activeInTick);
    EXPECT_EQ(keys.presses, 0);
    EXPECT_EQ(view.shown, QStringList{QStringLiteral("Esperando a la base de datos")});
    EXPECT_EQ(view.hidden, 1);
    EXPECT_FALSE(DbWait::active());
    // Input reaches the window again once the wait is over.
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(keys.presses, 1);
}

// A command that ended while its wait's event loop had not yet seen it: a key pressed in that
// moment would run the window's handler inside the wait, and is held back. A dialog that code run
// during the wait opened holds the loop, and takes its input.
TEST_F(DbWorkerTest, AfterTheCommandEndsOnlyADialogOpenedDuringTheWaitTakesInput) {
    WatchedWindow watched;
    QWidget& window = watched.window;
    const KeyCounter& keys = watched.keys;
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    backend.shut();
    int pressesAfterTheEnd = -1;
    QString typedInTheDialog;
    QTimer::singleShot(50, &window, [&] {
        backend.open();
        // The command is over; the wait's loop runs this and has not seen it.
        QElapsedTimer waited;
        waited.start();
        while (DbWorker::instance().busy() && waited.elapsed() < 10000)
            QThread::msleep(1);
        QTest::keyClick(&window, Qt::Key_A);
        pressesAfterTheEnd = keys.presses;
        QDialog dialog(&window);
        auto* box = new QLineEdit(&dialog);
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(box, QStringLiteral("si"));
            typedInTheDialog = box->text();
            dialog.accept();
        });
        dialog.exec();
    });
    RowSet rows = db().RunQuery(QStringLiteral("Exec lento"));
    EXPECT_TRUE(rows.ok());
    EXPECT_EQ(pressesAfterTheEnd, 0);
    EXPECT_EQ(typedInTheDialog, QStringLiteral("si"));
    EXPECT_FALSE(DbWait::active());
}

TEST_F(DbWorkerTest, CancelEndsTheWaitAtOnceAndDropsTheConnectionInDoubt) {
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    backend.shut();
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(QTest::qWaitFor([this] { return backend.commandWaits(); }, 10000));
        DbWait::cancel();
    });
    RowSet rows = db().RunQuery(QStringLiteral("Exec colgado"));
    EXPECT_FALSE(rows.ok());
    EXPECT_FALSE(DbWait::active());
    // The command is still under way on its thread: the wait did not wait for it.
    EXPECT_TRUE(DbWorker::instance().busy());
    EXPECT_TRUE(db().answerLost());
    EXPECT_FALSE(db().isOpen());
    EXPECT_EQ(backend.cancels(), 1);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, CancelledCommandMessage());
    // What the operation still asks fails without a second message, and sends nothing.
    EXPECT_FALSE(db().RunCommand(QStringLiteral("Exec siguiente")));
    EXPECT_EQ(ui.messages().size(), 1);
    db().CloseDb();

    // The connection is closed on its thread once its command is over, never used again.
    EXPECT_EQ(backend.closes(), 0);
    backend.open();
    EXPECT_TRUE(QTest::qWaitFor([this] { return backend.closes() == 1; }, 10000));
    EXPECT_EQ(backend.commands(), QStringList{QStringLiteral("Exec colgado")});
}

// The command given up on may stay inside the driver until the driver's own time-out: its thread
// is given up, and what the user does next runs at once on a new thread, one job at a time and in
// order. The old thread closes its connection once its command is over, and ends.
TEST_F(DbWorkerTest, AfterCancelarTheNextCommandsRunOnANewThreadWithoutWaiting) {
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    backend.shut(QStringLiteral("Exec colgado"));
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(QTest::qWaitFor([this] { return backend.commandWaits(); }, 10000));
        DbWait::cancel();
    });
    // Should the next commands wait behind the one given up on, the gate opens late and the
    // test fails instead of waiting for ever.
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [this] { backend.open(); });
    failSafe.start(30000);
    EXPECT_FALSE(db().RunQuery(QStringLiteral("Exec colgado")).ok());
    db().CloseDb();

    const QStringList next = {QStringLiteral("Exec uno"), QStringLiteral("Exec dos")};
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    for (const QString& text : next)
        EXPECT_TRUE(db().RunQuery(text).ok());
    db().CloseDb();
    // The command given up on still waits: the new connection is closed, the old one not yet.
    EXPECT_TRUE(failSafe.isActive());
    EXPECT_EQ(backend.closes(), 1);
    EXPECT_EQ(backend.commands(), QStringList{QStringLiteral("Exec colgado")} + next);
    const QList<QThread*> threads = backend.threads();
    ASSERT_EQ(threads.size(), 3);
    EXPECT_NE(threads.at(1), threads.at(0));
    EXPECT_EQ(threads.at(2), threads.at(1));
    EXPECT_NE(threads.at(1), QThread::currentThread());
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, CancelledCommandMessage());

    const QPointer<QThread> old(threads.at(0));
    failSafe.stop();
    backend.open();
    EXPECT_TRUE(QTest::qWaitFor([this] { return backend.closes() == 2; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&old] { return old.isNull(); }, 10000));
}

TEST_F(DbWorkerTest, TheDatabaseAskedForDuringAWaitIsRefusedAndTheTakeOverPutOff) {
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    backend.shut();
    bool inner = true;
    bool putOffRan = false;
    bool putOffRanDuringWait = false;
    QObject context;
    QTimer::singleShot(0, [&] {
        inner = ExecCommand(QStringLiteral("Exec dentro"));
        DbWait::afterWait(&context, [&] {
            putOffRan = true;
            putOffRanDuringWait = DbWait::active();
        });
        EXPECT_FALSE(putOffRan);
        backend.open();
    });
    EXPECT_TRUE(db().RunQuery(QStringLiteral("Exec fuera")).ok());
    EXPECT_FALSE(inner);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return putOffRan; }, 10000));
    EXPECT_FALSE(putOffRanDuringWait);
    EXPECT_EQ(backend.commands(), QStringList{QStringLiteral("Exec fuera")});
}

TEST_F(DbWorkerTest, EscapeCancelsOnlyAWaitThatShows) {
    QWidget window;
    window.show();
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    backend.shut();
    bool stillWaitingAfterEarlyEscape = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([this] { return backend.commandWaits(); }, 10000));
        QTest::keyClick(&window, Qt::Key_Escape);
        stillWaitingAfterEarlyEscape = DbWait::active();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.shown.isEmpty(); }, 10000));
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_FALSE(db().RunQuery(QStringLiteral("Exec colgado")).ok());
    EXPECT_TRUE(stillWaitingAfterEarlyEscape);
    EXPECT_FALSE(db().isOpen());
}

} // namespace
