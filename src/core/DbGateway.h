#pragma once

// The one place that holds the database connections. Connection-per-operation: a window
// operation opens, runs one or a few commands, reads their rows front to back and closes.
// Behind it a backend is chosen from the data source of the connection text: "sqlite:PATH" is
// the embedded suite database, anything else SQL Server through ODBC.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace despachos {

// Produces the rows of a server-side cursor one at a time, as they are read.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Puts the next row into *row. Returns false at the end, or on failure with *error set.
    virtual bool fetch(QVariantList* row, QString* error) = 0;
};

// Rows already at hand that a backend keeps in its own form; values are made on reading.
class RowStore {
public:
    virtual ~RowStore() = default;
    virtual qsizetype rowCount() const = 0;
    // NULL for a column the row does not have.
    virtual QVariant value(qsizetype row, int column) const = 0;
};

// Rows of one command, read front to back. A failed command gives a RowSet that is !ok() and
// at its end; its failure has already been shown to the user.
class RowSet {
public:
    RowSet() = default;
    RowSet(QStringList columns, QList<QVariantList> rows);
    // Rows that arrive as they are read (server-side cursor). A failure while reading is shown
    // with ShowError; the RowSet then stops there and is no longer ok().
    RowSet(QStringList columns, std::shared_ptr<RowSource> source);
    RowSet(QStringList columns, std::shared_ptr<const RowStore> store);

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }

    bool eof() const;
    void moveNext();
    // Column names are matched without regard to case; a missing column reads as NULL.
    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    // The value as text; NULL reads as empty text.
    QString text(const QString& column) const;
    bool isNull(const QString& column) const;
    int columnIndex(const QString& column) const;

    const QStringList& columns() const { return m_columns; }
    // The same rows, those still to arrive read through `wrap(source)` instead (the gateway reads
    // a cursor's rows on the database's thread, DbWorkerConnection.h); rows at hand stay as they are.
    RowSet readThrough(const std::function<std::shared_ptr<RowSource>(std::shared_ptr<RowSource>)>& wrap) &&;
    // Both read a server-side cursor to its end first; rows() makes every value at once.
    qsizetype rowCount() const;
    // The row the reading stands on, counted from 0.
    qsizetype position() const { return m_position; }
    // Any row's value, by position, without moving (a server-side cursor is read to its end
    // first); NULL outside the rows or the columns.
    QVariant valueAt(qsizetype row, int column) const;
    const QList<QVariantList>& rows() const;
    // For a reader that goes through the rows once and keeps none (a report laid out as it reads):
    // moves the next row into *row and lets it go here. False at the end; a failure while reading
    // on is shown, as eof() shows it, and the RowSet is no longer ok(). Not mixed with moveNext().
    bool takeNext(QVariantList* row);
    void close();

private:
    // Column positions by case-folded name, built once per result and shared by its copies.
    struct ColumnIndex;
    void buildIndex();
    // The next row from the source; a failure is shown and ends the rows.
    bool fetch(QVariantList* row) const;
    bool pull() const;

    mutable bool m_ok = false;
    QStringList m_columns;
    std::shared_ptr<const ColumnIndex> m_index;
    mutable QList<QVariantList> m_rows;
    mutable qsizetype m_position = 0;
    mutable std::shared_ptr<RowSource> m_source;
    std::shared_ptr<const RowStore> m_store;
};

struct ConnectionOptions {
    QString connectionString;
    bool serverCursor = false; // cursor place "S": rows come as they are read
    int timeoutSeconds = 0;    // connection and command time-out; 0 = no limit
    QString channel;           // "main", "second", "report": who opened it (trace, recordings)
    // Rows handed over as they are read and held nowhere on the way, for a reader that takes them
    // once front to back (a report laid out as it reads); with serverCursor on a server.
    bool streamRows = false;
};

class DbConnection {
public:
    virtual ~DbConnection() = default;
    // Runs one command text; on failure returns a RowSet that is !ok() and sets *error.
    virtual RowSet execute(const QString& text, QString* error) = 0;
    // Whether the last command that failed lost its answer with the link to the server: it went
    // out and may or may not have been done. A refusal, or a command never sent, is not.
    virtual bool answerLost() const { return false; }
    // The user gave up waiting for the command under way (called from another thread while
    // execute() runs): the command is ended as soon as the driver allows, and the connection,
    // now in doubt, is never used or kept again. A connection that cannot end a command early
    // does nothing; it is dropped all the same.
    virtual void cancel() {}
    // Whether the user gave up waiting on it: the gateway drops it and opens no command on it.
    virtual bool abandoned() const { return false; }
};

// How a lost link to the database server is told, before the driver's own text.
QString LostLinkMessage();

class DbBackend {
public:
    virtual ~DbBackend() = default;
    // Opens a connection; on failure returns nullptr and sets *error to the driver's text.
    virtual std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) = 0;
    // A connection with these options is about to be asked for (the login window waits for the
    // user's password): a backend that keeps its log-ins may make one ahead. Nothing is said of a
    // failure here; the connection asked for then says it.
    virtual void prepare(const ConnectionOptions& options) { Q_UNUSED(options); }
};

// The backend of the real program: chooses embedded or ODBC from the data source.
DbBackend& defaultBackend();

// A connection of its own, outside the gateway (the reports read their rows this way); every
// command it runs is traced under `channel`. It uses the gateway's backend, so a backend that
// tests install sees these connections too. Returns nullptr and sets *error on failure.
std::unique_ptr<DbConnection> openConnection(const ConnectionOptions& options, const QString& channel,
                                             QString* error);

// The fixed connection text for a server (the data source of the login's chosen connection).
QString connectionTextFor(const QString& server);
// The "Data Source" value of a connection text.
QString dataSourceOf(const QString& connectionString);

class DbGateway {
public:
    // Main connection. A failed open shows the driver's text with ShowError and returns false.
    bool OpenDb(const QString& cursorPlace, int timeoutSeconds);
    // A failure shows the database's text with ShowError and returns a RowSet that is !ok().
    RowSet RunQuery(const QString& text);
    bool RunCommand(const QString& text);
    // A failure is not shown: its text comes back in *error, for a caller that gathers several
    // refusals into one message.
    bool TryCommand(const QString& text, QString* error);
    // Closing twice, or without an open, is harmless.
    void CloseDb();

    // Second connection, for commands that run while rows of the main one are being read.
    bool OpenDb2(const QString& cursorPlace, int timeoutSeconds);
    RowSet RunQuery2(const QString& text);
    void CloseDb2();

    // Whether the last command that failed lost its answer with the link (DbConnection::answerLost).
    bool answerLost() const { return m_answerLost; }

    bool isOpen() const { return m_main != nullptr; }
    bool isOpen2() const { return m_second != nullptr; }

    // Tests install a recording backend here; nullptr goes back to the default backend.
    void setBackend(DbBackend* backend);
    // The backend connections are opened with: the installed one, else the default one. Its
    // prepare() is posted to the database's thread (DbWorker), where the connections live: every
    // job asked after it finds it asked.
    DbBackend& backendInUse() { return m_inUse; }

private:
    // What backendInUse() hands out: the backend in use, its log-ins ahead asked for on the
    // database's thread.
    class BackendInUse final : public DbBackend {
    public:
        explicit BackendInUse(DbGateway& gateway) : m_gateway(gateway) {}
        std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) override;
        void prepare(const ConnectionOptions& options) override;

    private:
        DbGateway& m_gateway;
    };

    DbBackend& backend();
    // A command or an open asked for while another is waited for (by code the wait's event loop
    // ran): refused, and nothing is shown in the middle of the wait.
    static bool refusedDuringWait();
    bool open(std::unique_ptr<DbConnection>& slot, bool& givenUp, const QString& channel,
              const QString& cursorPlace, int timeoutSeconds);
    // Without quietError a failure is shown; with it, its text is given back there instead.
    RowSet run(std::unique_ptr<DbConnection>& slot, bool& givenUp, const QString& text,
               QString* quietError = nullptr);

    DbBackend* m_backend = nullptr;
    BackendInUse m_inUse{*this};
    std::unique_ptr<DbConnection> m_main;
    std::unique_ptr<DbConnection> m_second;
    bool m_answerLost = false;
    // The user gave up waiting on the connection: it was dropped, and the commands that follow
    // until the next open fail without a second message.
    bool m_mainGivenUp = false;
    bool m_secondGivenUp = false;
};

DbGateway& db();

} // namespace despachos
