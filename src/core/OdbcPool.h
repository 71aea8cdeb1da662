#pragma once

// The physical connections to SQL Server kept under the gateway. Every OpenDb still gets a
// connection of its own as far as any caller can tell, but the log-in behind it (TCP, pre-login,
// TLS, LOGIN7 and the session's settings: eight round trips, over a WAN most of a second) is
// made once and reused, as the provider the program was written for keeps its sessions in a pool
// underneath. A kept connection is handed out again only when it is as a new one would be:
//
// - A connection that ran anything but a procedure call or a plain query (a SET, a transaction
//   statement, a temporary table) is closed, not kept: its session is no longer as at log-in.
// - After a command the server refused, a transaction the procedure may have left open is
//   rolled back before the connection is handed out again.
// - A connection idle longer than the idle period, one whose server closed it (a restart) and one
//   whose link failed are closed; the next OpenDb logs in afresh.
//
// `[ODBC] Pooling=0` in Orbe.ini turns keeping off (every OpenDb logs in, for a server that needs
// a new login per operation); `[ODBC] PoolIdleSeconds` is the idle period (60 unless set);
// `[ODBC] LinkTimeout` bounds how long a lost link keeps a window waiting (15 seconds unless set).
//
// Usage (OdbcBackend): PhysicalLink* link = pool.take(key) or a new one from PhysicalLink::open;
// pool.giveBack(std::move(link)) when the gateway closes its connection.

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QThread;

namespace despachos {

// One log-in to the server: a connection of Qt's SQL module and the socket under it.
class PhysicalLink {
public:
    struct Settings {
        QString qtDriver;       // "QODBC"
        QString databaseName;   // the driver's connection text
        QString connectOptions; // Qt's connection options (the log-in's time-out: not in the key)
        QString sessionText;    // run once after the log-in; empty: nothing
        QString trust;          // the server and authority a FreeTDS configuration names (not in the text)
        int lostLinkSeconds = 0;
        int serverPort = 0; // the TCP port the driver connects to; 0 when not known
    };
    // Logs in; nullptr with *error set (the driver's text, or the refusal of sessionText).
    static std::unique_ptr<PhysicalLink> open(const Settings& settings, QString* error);
    ~PhysicalLink();
    PhysicalLink(const PhysicalLink&) = delete;
    PhysicalLink& operator=(const PhysicalLink&) = delete;

    // The name of its connection in Qt's SQL module.
    const QString& name() const { return m_name; }
    // The pool's key: the same server, log-in and command time-out. How long the log-in itself
    // might wait does not matter once it is made.
    QString key() const { return keyOf(m_settings); }
    static QString keyOf(const Settings& settings);
    // Whether the server closed it or its link failed, without a round trip.
    bool looksAlive() const;
    // Gives it to `thread`, from the thread that opened it: Qt's SQL module lets only the thread
    // its driver belongs to use a connection.
    void handTo(QThread* thread);
    // Its TCP socket; -1 when it is not known.
    int socket() const { return m_socket; }

    // What the last use left behind (see the header's comment).
    bool sessionChanged = false;
    bool mayHoldTransaction = false;
    bool broken = false;
    bool notKept = false; // logged in for one caller's own time-outs
    QElapsedTimer idle;

private:
    PhysicalLink(QString name, Settings settings, int socket)
        : m_name(std::move(name)), m_settings(std::move(settings)), m_socket(socket) {}
    QString m_name;
    Settings m_settings;
    int m_socket = -1;
};

// Whether a command text may change the session beyond its own run: anything but a call of a
// procedure, a plain query or a plain change of rows (a SET of an option, a transaction statement,
// a temporary table, USE, CREATE, DECLARE, OPEN).
bool MayChangeSession(const QString& text);

class OdbcPool {
public:
    struct Settings {
        bool enabled = true;
        int idleSeconds = 60;
        int lostLinkSeconds = 15;
    };
    static constexpr int DefaultIdleSeconds = 60;
    static constexpr int DefaultLostLinkSeconds = 15;
    // [ODBC] Pooling, PoolIdleSeconds and LinkTimeout of the settings file.
    static Settings settings();

    // The process's pool.
    static OdbcPool& instance();

    // A kept connection with this key, ready to be handed out as new; nullptr when none is. A log-in
    // made ahead for this key and still under way is waited for: when it fails, *refused is set
    // with its reason in *error, so that the caller does not wait for a second one.
    std::unique_ptr<PhysicalLink> take(const QString& key, int idleSeconds, QString* error = nullptr,
                                       bool* refused = nullptr);
    // Logs in ahead, on a thread of its own, so that the next take() with this key finds the
    // connection made: the login window starts it while the user types. One at a time; one for
    // another key is left to finish and dropped.
    void prepare(const PhysicalLink::Settings& settings);
    // Whether a log-in made ahead is still under way.
    bool preparing() const { return m_ahead && !m_ahead->done.load(); }
    // Keeps the connection for the next OpenDb, or closes it when it may not be kept.
    void giveBack(std::unique_ptr<PhysicalLink> link, const Settings& settings);
    // Closes every kept connection (the program ends, or a test starts afresh).
    void clear();
    ~OdbcPool();
    int keptCount() const { return int(m_kept.size()); }

private:
    // Each of the main, second and report connections may be kept.
    static constexpr std::size_t MostKept = 3;
    // How long clear() waits for a log-in made ahead to end.
    static constexpr qint64 ClearGraceMs = 2000;
    std::vector<std::unique_ptr<PhysicalLink>> m_kept;

    // A log-in made ahead: the thread fills `link` or `error`, then sets `done`.
    struct Ahead {
        QString key;
        std::unique_ptr<PhysicalLink> link;
        QString error;
        std::atomic<bool> done{false};
        std::thread thread;
    };
    // The one for the key last asked for, and those left to finish.
    std::unique_ptr<Ahead> m_ahead;
    std::vector<std::unique_ptr<Ahead>> m_dropped;
    void dropFinished();
};

} // namespace despachos
