#pragma once

// One statement of the ODBC API on a connection handle the program holds (Qt's ODBC driver holds
// it for the log-in): running a command text as it is (SQLExecDirect), the columns of each result
// of the batch, its rows as the values the program reads, and the driver's diagnostics of a
// failure. The values are typed as Qt's ODBC driver types them with its "low precision double"
// policy: whole numbers as int, uint or qlonglong by their size and sign, every other number as
// double, dates as QDate, times as QTime, datetimes as QDateTime (local), texts and GUIDs as
// QString (read whole, as UTF-16), anything else as QByteArray; NULL as an invalid QVariant. A
// value the driver fails to give fails its row: it never reads as NULL.
//
// The statement is made, used and freed on one thread; cancel() alone may be called from another,
// while the statement lives (OdbcConnection publishes it for that only between its making and its
// freeing).
//
//     OdbcStatement statement(link.connectionHandle());
//     if (!statement.isValid() || !statement.execute(text)) ... statement.diagnostics()
//     while (statement.columns().isEmpty() && statement.nextResult()) {}
//     QVariantList row; while (statement.fetch(&row)) ...
//     if (statement.failed() || !statement.readRest()) ... statement.diagnostics()

#include "core/OdbcErrorText.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace despachos {

class OdbcStatement {
public:
    // How a column's values are read and typed.
    enum class Kind { Int, UInt, BigInt, UBigInt, Double, Date, Time, DateTime, Text, Binary };
    struct Column {
        QString name;
        Kind kind = Kind::Text;
    };
    // The kind of a column of the ODBC type `sqlType` (SQLDescribeCol), signed or not.
    static Kind kindOf(int sqlType, bool isUnsigned);

    // Allocates a statement on `connection` (an SQLHDBC); isValid() tells whether it could.
    explicit OdbcStatement(void* connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    bool isValid() const { return m_handle != nullptr; }
    // Thread-safe while the statement lives: asks the driver to end what it runs (SQLCancel).
    void cancel();

    // Sends `text`. False on failure (diagnostics()).
    bool execute(const QString& text);
    // The columns of the current result; none for a row count.
    const QList<Column>& columns() const { return m_columns; }
    // Goes on to the next result of the batch. False at the end of the batch, or on failure.
    bool nextResult();
    // Puts the current result's next row into *row. False at its end, or on failure.
    bool fetch(QVariantList* row);
    // Reads the rest of the batch, for an error in it; whether there was none.
    bool readRest();

    // Whether the last call failed, and what the driver said of it.
    bool failed() const { return m_failed; }
    const OdbcErrorText::Diagnostics& diagnostics() const { return m_diagnostics; }

private:
    bool describeColumns();
    // A call that returned `result`: on failure, its diagnostics are read. Whether it succeeded.
    bool check(short result, const char* call);
    QVariant value(int column, Kind kind, bool* ok);

    void* m_handle = nullptr;
    QList<Column> m_columns;
    bool m_failed = false;
    bool m_ended = false; // every result of the batch read, or a failure
    OdbcErrorText::Diagnostics m_diagnostics;
};

} // namespace despachos
