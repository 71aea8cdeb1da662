/*
 * Tests the database gateway reached through db(): what it passes to a backend, what the user sees
 * when something fails, and how RowSet, the result it returns, reads its rows. GatewayTest
 * installs a recording backend and a scripted UI through scoped members, sets the main connection
 * text and puts the run context back afterwards. Tests open, run and close through the gateway,
 * then compare the backend's record of opens, commands and closes and the messages shown. RowSet
 * tests build results directly, from a list of rows or from a RowSource that gives rows one at a
 * time. EmbeddedGatewayTest runs real statements on a demo database file.
 */
#include "DemoDatabase.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/SqliteBackend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;
using namespace despachos::test;

namespace {

// The driver text a failed open is scripted to give; the gateway must show it unchanged.
const QString Unreachable = QStringLiteral("[unixODBC][FreeTDS][SQL Server]Unable to connect to data source");

// Gateway behaviour on a recording backend: what it passes to the backend and what the user sees.
class GatewayTest : public ::testing::Test {
protected:
    // The whole run context is saved so that the connection text set here, and any change a test
    // makes, is undone in TearDown.
    void SetUp() override {
        m_savedContext = runContext();
        runContext().MainConnectionString = connectionTextFor(QStringLiteral("SRV01"));
    }
    // Both connections are closed before the context is restored; closing one that was never
    // opened does nothing, as CloseTwiceOrWithoutOpenIsHarmless checks.
    void TearDown() override {
        db().CloseDb();
        db().CloseDb2();
        runContext() = m_savedContext;
    }

    // These scoped members keep the scripted UI and the recording backend in place for the whole
    // test, TearDown included.
    ScopedScriptedUi m_ui;
    ScopedRecordingGateway m_db;
    RunContext m_savedContext;
};

// cursorPlace and timeout go to OpenDb; serverCursor and passedTimeout are what the backend must
// then receive.
struct OpenCase {
    const char* cursorPlace;
    int timeout;
    bool serverCursor;
    int passedTimeout;
};

class OpenOptions : public GatewayTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenOptions, CursorPlaceIsExactlySAndTimeoutsPassThrough) {
    const OpenCase c = GetParam();
    ASSERT_TRUE(db().OpenDb(QString::fromLatin1(c.cursorPlace), c.timeout));
    ASSERT_EQ(m_db.opens().size(), 1);
    const RecordedOpen& open = m_db.opens().first();
    EXPECT_EQ(open.serverCursor, c.serverCursor);
    EXPECT_EQ(open.timeoutSeconds, c.passedTimeout);
    EXPECT_EQ(open.channel, QStringLiteral("main"));
    EXPECT_EQ(open.connectionString,
              QStringLiteral("Provider=SQLOLEDB.1;Password=+-482915;Persist Security Info=True;User ID=nuv;"
                             "Initial Catalog=BrevaliaOne;Data Source=SRV01;Network Library=dbmssocn"));
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

// Only the exact text "S" asks for a server cursor: lower case, a trailing space or another letter
// do not. A negative timeout reaches the backend as 0.
INSTANTIATE_TEST_SUITE_P(Gateway, OpenOptions,
                         ::testing::Values(OpenCase{"S", 10, true, 10}, OpenCase{"s", 0, false, 0},
                                           OpenCase{"", 0, false, 0}, OpenCase{"S ", 5, false, 5},
                                           OpenCase{"C", 30, false, 30}, OpenCase{"S", -3, true, 0}));

// The second connection records its opens and commands under the channel "second", with its own
// cursor place and timeout ("open second S 7"), and is closed independently of the main one.
TEST_F(GatewayTest, SecondConnectionHasItsOwnChannelAndOptions) {
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    ASSERT_TRUE(db().OpenDb2(QStringLiteral("S"), 7));
    m_db.answer(QStringLiteral("Exec nuvGetX"), {QStringLiteral("A")}, {{1}});
    EXPECT_EQ(db().RunQuery(QStringLiteral("Exec nuvGetX @Opcion='A'")).value(QStringLiteral("A")).toInt(),
              1);
    EXPECT_TRUE(db().RunQuery2(QStringLiteral("Exec nuvSetY")).ok());
    db().CloseDb2();
    db().CloseDb();
    EXPECT_EQ(m_db.log(), QStringList({QStringLiteral("open main"), QStringLiteral("open second S 7"),
                                       QStringLiteral("exec main Exec nuvGetX @Opcion='A'"),
                                       QStringLiteral("exec second Exec nuvSetY"),
                                       QStringLiteral("close second"), QStringLiteral("close main")}));
}

// The failed open shows one Information message with only an Ok button. The query and the command
// that follow each add a notice, three messages in all, and neither reaches the backend. Closing
// after the failed open shows nothing more.
TEST_F(GatewayTest, FailedOpenShowsTheDriverTextAndLaterCallsDoNotCrash) {
    m_db.failNextOpen(Unreachable);
    EXPECT_FALSE(db().OpenDb(QString(), 0));
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().text, Unreachable);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_EQ(m_ui.messages().first().icon, MessageIcon::Information);
    EXPECT_EQ(m_ui.messages().first().buttons, MessageButtons::Ok);

    // A window that goes straight on gets a clear notice and an empty, failed result.
    RowSet rows = db().RunQuery(QStringLiteral("Exec nuvGetDespachos @OPCION='C'"));
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(rows.eof());
    EXPECT_TRUE(rows.value(QStringLiteral("NUMERO")).isNull());
    EXPECT_FALSE(db().RunCommand(QStringLiteral("Exec nuvSetDespachos @OPCION='E'")));
    ASSERT_EQ(m_ui.messages().size(), 3);
    EXPECT_TRUE(m_ui.messages().at(1).text.contains(QStringLiteral("No hay una conexión abierta")));
    EXPECT_EQ(m_ui.messages().at(1).title, QStringLiteral("Error"));
    EXPECT_TRUE(m_db.commands().isEmpty());
    db().CloseDb();
    EXPECT_EQ(m_ui.messages().size(), 3);
}

// Closing before any open, or a second time, is ignored: the backend sees just one close.
TEST_F(GatewayTest, CloseTwiceOrWithoutOpenIsHarmless) {
    db().CloseDb();
    db().CloseDb2();
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    db().CloseDb();
    db().CloseDb();
    EXPECT_EQ(m_db.closeCount(), 1);
    EXPECT_FALSE(db().isOpen());
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

// Opening again closes the first connection, so one connection is open at a time; openCount counts
// the connections still open and falls to 0 after CloseDb.
TEST_F(GatewayTest, OpenWhileOpenReplacesTheConnection) {
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    ASSERT_TRUE(db().OpenDb(QStringLiteral("S"), 10));
    EXPECT_EQ(m_db.closeCount(), 1);
    EXPECT_EQ(m_db.openCount(), 1);
    db().CloseDb();
    EXPECT_EQ(m_db.openCount(), 0);
}

// The failure is registered for the text that both refused commands begin with. The query and the
// command each show the database's text and give a failed result, while a command with another
// option still succeeds on the same connection.
TEST_F(GatewayTest, CommandFailureShowsTheDatabaseTextAndGivesAFailedResult) {
    const QString refusal = QStringLiteral("El despacho 15 ya fue impreso; no admite cambios.");
    m_db.failCommand(QStringLiteral("Exec nuvSetDespachos @OPCION='C'"), refusal);
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet rows = db().RunQuery(QStringLiteral("Exec nuvSetDespachos @OPCION='C', @NUMERO=15"));
    EXPECT_FALSE(rows.ok());
    EXPECT_FALSE(bool(rows));
    EXPECT_TRUE(rows.eof());
    EXPECT_FALSE(db().RunCommand(QStringLiteral("Exec nuvSetDespachos @OPCION='C', @NUMERO=16")));
    EXPECT_EQ(m_ui.messageTexts(), QStringList({refusal, refusal}));
    // The connection stays usable after a refused command.
    EXPECT_TRUE(db().RunCommand(QStringLiteral("Exec nuvSetDespachos @OPCION='E', @NUMERO=15")));
    EXPECT_EQ(m_ui.messages().size(), 2);
}

// A statement that returns no rows is still a success: ok, at its end and empty, with no message.
TEST_F(GatewayTest, CommandWithoutRowsGivesAnEmptySuccessfulResult) {
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet rows = db().RunQuery(QStringLiteral("Exec nuvSetFavoritos @IdUsuario='demo'"));
    EXPECT_TRUE(rows.ok());
    EXPECT_TRUE(rows.eof());
    EXPECT_EQ(rows.rowCount(), 0);
}

// openConnection builds a connection of its own through whatever backend the gateway has
// installed, under the channel name given. Resetting the pointer closes it before the log is read.
// A failed open is reported only through the error text; no message is shown.
TEST_F(GatewayTest, ConnectionsOfTheirOwnUseTheInstalledBackendAndTheirChannel) {
    m_db.answer(QStringLiteral("Exec nuvRep"), {QStringLiteral("REPORTDATE")}, {{QStringLiteral("x")}});
    ConnectionOptions options;
    options.connectionString = connectionTextFor(QStringLiteral("SRV02"));
    QString error;
    auto connection = openConnection(options, QStringLiteral("report"), &error);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->execute(QStringLiteral("Exec nuvRep @Opcion='A'"), &error).rowCount(), 1);
    connection.reset();
    ASSERT_EQ(m_db.opens().size(), 1);
    EXPECT_EQ(m_db.opens().first().channel, QStringLiteral("report"));
    EXPECT_EQ(m_db.commandTexts(QStringLiteral("report")),
              QStringList({QStringLiteral("Exec nuvRep @Opcion='A'")}));

    m_db.failNextOpen(QStringLiteral("login refused"));
    EXPECT_EQ(openConnection(options, QStringLiteral("report"), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("login refused"));
    EXPECT_TRUE(m_ui.messages().isEmpty()); // the report shows it its own way
}

TEST(ConnectionText, IsTheFixedTextAroundTheServer) {
    EXPECT_EQ(
        connectionTextFor(QStringLiteral("SRV02\\PRUEBAS")),
        QStringLiteral("Provider=SQLOLEDB.1;Password=+-482915;Persist Security Info=True;User ID=nuv;"
                       "Initial Catalog=BrevaliaOne;Data Source=SRV02\\PRUEBAS;Network Library=dbmssocn"));
    EXPECT_EQ(dataSourceOf(connectionTextFor(QStringLiteral("SRV02\\PRUEBAS"))),
              QStringLiteral("SRV02\\PRUEBAS"));
    EXPECT_EQ(dataSourceOf(connectionTextFor(QStringLiteral("sqlite:demo.sqlite"))),
              QStringLiteral("sqlite:demo.sqlite"));
    EXPECT_EQ(dataSourceOf(QStringLiteral("data source = 10.0.0.5,1433 ;User ID=x")),
              QStringLiteral("10.0.0.5,1433"));
    EXPECT_EQ(dataSourceOf(QStringLiteral("Provider=SQLOLEDB.1")), QString());
}

// ---------------------------------------------------------------------------------------------
// RowSet

RowSet sample() {
    // Two rows: the first has an empty text under Error, the second has a NULL under FECHA.
    return RowSet(
        {QStringLiteral("NUMERO"), QStringLiteral("Error"), QStringLiteral("FECHA")},
        {{15, QString(), QDateTime(QDate(2021, 3, 5), QTime(8, 30))}, {16, QStringLiteral("x"), QVariant()}});
}

// Names are looked up without regard to case; an unknown name has index -1.
TEST(RowSet, ColumnsAreMatchedWithoutRegardToCase) {
    RowSet rows = sample();
    ASSERT_TRUE(rows.ok());
    for (const char* name : {"NUMERO", "numero", "Numero", "nUmErO"})
        EXPECT_EQ(rows.value(QString::fromLatin1(name)).toInt(), 15) << name;
    EXPECT_EQ(rows.columnIndex(QStringLiteral("error")), 1);
    EXPECT_EQ(rows.columnIndex(QStringLiteral("ERROR")), 1);
    EXPECT_EQ(rows.columnIndex(QStringLiteral("IdCD")), -1);
}

// A missing column, an index out of range and a NULL field all read as a null value and empty
// text.
TEST(RowSet, MissingColumnsAndNullsReadAsNullAndEmptyText) {
    RowSet rows = sample();
    EXPECT_TRUE(rows.value(QStringLiteral("NoSuchColumn")).isNull());
    EXPECT_TRUE(rows.isNull(QStringLiteral("NoSuchColumn")));
    EXPECT_EQ(rows.text(QStringLiteral("NoSuchColumn")), QString());
    EXPECT_TRUE(rows.value(7).isNull());
    EXPECT_TRUE(rows.value(-1).isNull());
    rows.moveNext();
    EXPECT_TRUE(rows.isNull(QStringLiteral("fecha")));
    EXPECT_EQ(rows.text(QStringLiteral("fecha")), QString());
    EXPECT_EQ(rows.text(QStringLiteral("ERROR")), QStringLiteral("x"));
}

// Moving past the end keeps the result at its end and every value null; close() also ends the rows
// but does not mark the result failed.
TEST(RowSet, ReadsFrontToBackAndStaysAtTheEnd) {
    RowSet rows = sample();
    EXPECT_EQ(rows.rowCount(), 2);
    QList<int> seen;
    while (!rows.eof()) {
        seen << rows.value(QStringLiteral("NUMERO")).toInt();
        rows.moveNext();
    }
    EXPECT_EQ(seen, QList<int>({15, 16}));
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
    EXPECT_TRUE(rows.value(QStringLiteral("NUMERO")).isNull());
    RowSet closed = sample();
    closed.close();
    EXPECT_TRUE(closed.eof());
    EXPECT_TRUE(closed.ok());
}

// valueAt reads any cell without moving the current row. A row shorter than the column list reads
// null in its missing cells, as do rows and columns out of range.
TEST(RowSet, AnyRowIsReadByPositionWithoutMoving) {
    RowSet rows({"A", "B"}, {{1, "uno"}, {2, "dos"}, {3}});
    rows.moveNext();
    EXPECT_EQ(rows.position(), 1);
    EXPECT_EQ(rows.valueAt(0, 1), QVariant("uno"));
    EXPECT_EQ(rows.valueAt(2, 0), QVariant(3));
    EXPECT_TRUE(rows.valueAt(2, 1).isNull()); // a short row
    EXPECT_TRUE(rows.valueAt(3, 0).isNull());
    EXPECT_TRUE(rows.valueAt(-1, 0).isNull());
    EXPECT_TRUE(rows.valueAt(0, 2).isNull());
    EXPECT_EQ(rows.position(), 1);
    EXPECT_EQ(rows.value(0), QVariant(2));
}

// A default RowSet is failed and already at its end.
TEST(RowSet, DefaultIsAFailedEmptyResult) {
    RowSet rows;
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(rows.eof());
    EXPECT_TRUE(rows.value(QStringLiteral("X")).isNull());
}

// Rows of a server-side cursor arrive as they are read.
class CountingSource : public RowSource {
public:
    // Gives the numbers 0 to rows-1, one per fetch; a failAt of -1 never fails.
    CountingSource(int rows, int failAt) : m_rows(rows), m_failAt(failAt) {}
    // The row number equal to m_failAt fails with a lost-connection text; past the last row it
    // returns false with no error, marking the end.
    bool fetch(QVariantList* row, QString* error) override {
        ++fetches;
        if (m_next == m_failAt) {
            *error = QStringLiteral("Se perdió la conexión con el servidor");
            return false;
        }
        if (m_next >= m_rows)
            return false;
        *row = {m_next++};
        return true;
    }
    int fetches = 0;

private:
    int m_rows;
    int m_failAt;
    int m_next = 0;
};

// Building the RowSet fetches nothing; the first eof() fetches the first row. rowCount reports all
// three rows although only two have been read.
TEST(RowSet, ServerCursorRowsAreFetchedAsTheyAreRead) {
    auto source = std::make_shared<CountingSource>(3, -1);
    RowSet rows({QStringLiteral("N")}, source);
    EXPECT_EQ(source->fetches, 0);
    ASSERT_FALSE(rows.eof());
    EXPECT_EQ(source->fetches, 1);
    EXPECT_EQ(rows.value(QStringLiteral("n")).toInt(), 0);
    rows.moveNext();
    EXPECT_EQ(rows.value(QStringLiteral("N")).toInt(), 1);
    EXPECT_EQ(rows.rowCount(), 3);
    rows.moveNext();
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
    EXPECT_TRUE(rows.ok());
}

// Fetching row 2 fails, so two rows are read. The error is shown once, titled Error, and the
// result ends as failed.
TEST(RowSet, FailureWhileReadingIsShownAndStopsTheRows) {
    ScopedScriptedUi ui;
    RowSet rows({QStringLiteral("N")}, std::make_shared<CountingSource>(5, 2));
    int read = 0;
    while (!rows.eof()) {
        ++read;
        rows.moveNext();
    }
    EXPECT_EQ(read, 2);
    EXPECT_FALSE(rows.ok());
    EXPECT_EQ(ui.messageTexts(), QStringList({QStringLiteral("Se perdió la conexión con el servidor")}));
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Error"));
}

// ---------------------------------------------------------------------------------------------
// The embedded database behind the gateway

TEST(SqliteBackend, ConvertsEveryValueKind) {
    // Integers come back as qlonglong at full 64-bit width, UTF-8 text as QString, date-time text
    // with or without milliseconds or a time as a local QDateTime, blobs as QByteArray with their
    // zero bytes, and NULL as an invalid QVariant.
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(std::int64_t(1) << 40)), QVariant(qlonglong(1) << 40));
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(2.5)), QVariant(2.5));
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(std::string("Pe\xc3\xb1"
                                                                  "a"))),
              QVariant(QStringLiteral("Peña")));
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(suitedb::DateTime{"2021-03-05 08:30:15.250"})),
              QVariant(QDateTime(QDate(2021, 3, 5), QTime(8, 30, 15, 250))));
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(suitedb::DateTime{"2021-03-05 08:30:15"})),
              QVariant(QDateTime(QDate(2021, 3, 5), QTime(8, 30, 15))));
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(suitedb::DateTime{"2021-03-05"})),
              QVariant(QDateTime(QDate(2021, 3, 5), QTime(0, 0))));
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(suitedb::Blob{{0x00, 0xff, 0x41}})),
              QVariant(QByteArray("\x00\xff\x41", 3)));
    const QVariant null = SqliteBackend::toVariant(suitedb::Value());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isValid());
    EXPECT_EQ(SqliteBackend::toVariant(suitedb::Value(suitedb::DateTime{"2021-03-05 08:30:15"}))
                  .toDateTime()
                  .timeSpec(),
              Qt::LocalTime);
}

// The "sqlite:" prefix is matched without regard to case. A relative path is taken from
// ProgramFolder and cleaned of "..", an absolute one is kept, and nothing after the prefix gives a
// null path. With no ProgramFolder the application's folder is used. The context is restored
// before the last checks.
TEST(SqliteBackend, PathsAreRelativeToTheProgramFolder) {
    const RunContext saved = runContext();
    runContext().ProgramFolder = QStringLiteral("/opt/despachos");
    EXPECT_EQ(SqliteBackend::resolvePath(QStringLiteral("sqlite:demo.sqlite")),
              QStringLiteral("/opt/despachos/demo.sqlite"));
    EXPECT_EQ(SqliteBackend::resolvePath(QStringLiteral("sqlite:datos/../demo.sqlite")),
              QStringLiteral("/opt/despachos/demo.sqlite"));
    EXPECT_EQ(SqliteBackend::resolvePath(QStringLiteral("SQLite:/srv/suite.sqlite")),
              QStringLiteral("/srv/suite.sqlite"));
    EXPECT_EQ(SqliteBackend::resolvePath(QStringLiteral("sqlite:")), QString());
    runContext().ProgramFolder.clear();
    EXPECT_EQ(SqliteBackend::resolvePath(QStringLiteral("sqlite:demo.sqlite")),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo.sqlite")));
    runContext() = saved;
    EXPECT_TRUE(SqliteBackend::isEmbeddedSource(QStringLiteral("sqlite:x")));
    EXPECT_TRUE(SqliteBackend::isEmbeddedSource(QStringLiteral("SQLITE:x")));
    EXPECT_FALSE(SqliteBackend::isEmbeddedSource(QStringLiteral("SRV01")));
}

// Unlike GatewayTest, this fixture records no commands: statements run on the demo database file
// through the real gateway.
class EmbeddedGatewayTest : public ::testing::Test {
protected:
    void TearDown() override { db().CloseDb(); }
    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
};

// The gateway's row must match the value read straight from the file, by any case of the column
// name. rows() gives each whole row, as wide as the column list.
TEST_F(EmbeddedGatewayTest, ReadsTheDemoCompany) {
    ASSERT_TRUE(m_demo.isValid());
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet rows = db().RunQuery(QStringLiteral("SELECT * FROM SYSDATA"));
    ASSERT_TRUE(rows.ok());
    ASSERT_FALSE(rows.eof());
    EXPECT_EQ(rows.text(QStringLiteral("nomcorp")),
              m_demo.sqlValue(QStringLiteral("SELECT NOMCORP FROM SYSDATA")).toString());
    EXPECT_FALSE(rows.text(QStringLiteral("NOMCORP")).isEmpty());
    EXPECT_EQ(rows.rowCount(), 1);
    ASSERT_EQ(rows.rows().size(), 1);
    EXPECT_EQ(rows.rows().first().at(rows.columnIndex(QStringLiteral("NOMCORP"))),
              rows.value(QStringLiteral("NOMCORP")));
    EXPECT_EQ(rows.rows().first().size(), rows.columns().size());
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
    EXPECT_TRUE(rows.value(QStringLiteral("NOMCORP")).isNull());
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

// Rows of a plain statement are packed as they are read; every kind comes back as the suite
// types it, row after row (a short text after a long one, a NULL after a value), by position, by
// name and all at once.
TEST_F(EmbeddedGatewayTest, PlainStatementRowsComeBackTypedRowAfterRow) {
    // The first row puts a long text, 2 to the 40th, a blob with a zero byte and a moment with
    // milliseconds; the later rows put a short text, NULLs, an empty blob and a text in the date
    // column where values stood above. Each cell must keep both its value and its type.
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet rows = db().RunQuery(
        QStringLiteral("SELECT 'una descripción bastante larga' AS T, 1099511627776 AS I, 2.5 AS R, "
                       "x'00FF41' AS B, '2021-03-05 08:30:15.250' AS D, NULL AS N "
                       "UNION ALL SELECT 'Peña', -7, NULL, x'', '2021-03-06 00:00:00', 'x' "
                       "UNION ALL SELECT '', NULL, 0.1, NULL, 'no es fecha', NULL"));
    ASSERT_TRUE(rows.ok());
    const QList<QVariantList> expected{
        {QStringLiteral("una descripción bastante larga"), qlonglong(1) << 40, 2.5,
         QByteArray("\x00\xff\x41", 3), QDateTime(QDate(2021, 3, 5), QTime(8, 30, 15, 250)), QVariant()},
        {QStringLiteral("Peña"), qlonglong(-7), QVariant(), QByteArray(),
         QDateTime(QDate(2021, 3, 6), QTime(0, 0)), QStringLiteral("x")},
        {QString(), QVariant(), 0.1, QVariant(), QStringLiteral("no es fecha"), QVariant()},
    };
    ASSERT_EQ(rows.rowCount(), expected.size());
    for (const QVariantList& row : expected) {
        ASSERT_FALSE(rows.eof());
        for (int column = 0; column < row.size(); ++column) {
            EXPECT_EQ(rows.value(column), row.at(column)) << column;
            EXPECT_EQ(rows.value(column).typeId(), row.at(column).typeId()) << column;
        }
        EXPECT_EQ(rows.text(QStringLiteral("t")), row.at(0).toString());
        rows.moveNext();
    }
    EXPECT_TRUE(rows.eof());
    EXPECT_TRUE(rows.value(0).isNull());
    EXPECT_EQ(rows.rows(), expected);
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

// A value the same as the one above it in its column is kept once and read as one string; a
// different value in the same place (an empty text and the next one start at the same byte) is
// never taken for it, however the rows are read again.
TEST_F(EmbeddedGatewayTest, ValuesRepeatedDownAColumnAreSharedAndOthersKeptApart) {
    // Rows 1 and 2 share the same text, as do rows 4 and 5. Row 3's empty text and row 6's "Peña"
    // do not take the value above them; row 6's date column holds text and must stay a QString.
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet rows = db().RunQuery(QStringLiteral("SELECT 'Peña' AS T, '2021-03-05 08:30:00' AS D "
                                               "UNION ALL SELECT 'Peña', '2021-03-05 08:30:00' "
                                               "UNION ALL SELECT '', '2021-03-05 08:30:00' "
                                               "UNION ALL SELECT 'otra', NULL "
                                               "UNION ALL SELECT 'otra', '2021-03-06 00:00:00' "
                                               "UNION ALL SELECT 'Peña', 'Peña'"));
    ASSERT_TRUE(rows.ok());
    const QDateTime fifth(QDate(2021, 3, 5), QTime(8, 30));
    const QList<QVariantList> expected{
        {QStringLiteral("Peña"), fifth},
        {QStringLiteral("Peña"), fifth},
        {QString(), fifth},
        {QStringLiteral("otra"), QVariant()},
        {QStringLiteral("otra"), QDateTime(QDate(2021, 3, 6), QTime(0, 0))},
        {QStringLiteral("Peña"), QStringLiteral("Peña")},
    };
    QList<QVariantList> read;
    QList<QString> names;
    for (; !rows.eof(); rows.moveNext()) {
        read.append({rows.value(0), rows.value(1)});
        names.append(rows.value(0).toString());
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read[5][1].typeId(), QMetaType::QString);
    // constData is compared to tell one shared string from two strings with equal content.
    EXPECT_EQ(names[0].constData(), names[1].constData()); // one string for both rows
    EXPECT_EQ(names[3].constData(), names[4].constData());
    EXPECT_NE(names[0].constData(), names[5].constData()); // not the row above: a string of its own
    EXPECT_EQ(rows.rows(), expected);                      // read again from the start
}

// A result larger than the blocks it is kept in, with more different moments than are kept made,
// and a text larger than a block, reads back whole and in order, however often it is read.
TEST_F(EmbeddedGatewayTest, ALargeResultReadsBackWholeAcrossItsBlocks) {
    // The digit table is cross-joined four times to number 1 to 9999, and the WHERE keeps 1 to
    // 5000. T changes every three rows; D moves one minute a row, so every moment differs. Only
    // row 2500 has an L: hex of 50000 zero bytes, which is 100000 '0' characters.
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    // The numbers 1 to 5000 from four digits (the commands take no WITH).
    const QString digit =
        QStringLiteral("(SELECT 0 AS v UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 "
                       "UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL "
                       "SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)");
    RowSet rows = db().RunQuery(
        QStringLiteral(
            "SELECT i AS I, 'cliente ' || (i / 3) AS T, "
            "strftime('%Y-%m-%d %H:%M:%f', '2021-01-01', '+' || i || ' minutes') AS D, "
            "CASE WHEN i = 2500 THEN hex(zeroblob(50000)) END AS L "
            "FROM (SELECT a.v + 10 * b.v + 100 * c.v + 1000 * d.v + 1 AS i FROM %1 a, %1 b, %1 c, %1 d) "
            "WHERE i <= 5000 ORDER BY i")
            .arg(digit));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.rowCount(), 5000);
    // For i = 1500: day 1500 / 1440 = 1 gives 2 January, 1500 % 1440 / 60 = 1 gives the hour, and
    // 1500 % 60 = 0 gives the minute, so 01:00.
    const auto expected = [](int i) {
        return QVariantList{qlonglong(i), QStringLiteral("cliente %1").arg(i / 3),
                            QDateTime(QDate(2021, 1, 1).addDays(i / 1440), QTime(i % 1440 / 60, i % 60)),
                            i == 2500 ? QVariant(QString(100000, QLatin1Char('0'))) : QVariant()};
    };
    // Two passes by position show that reading the rows does not use them up or disturb them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 5000; ++row) {
            const QVariantList want = expected(row + 1);
            for (int column = 0; column < want.size(); ++column)
                ASSERT_EQ(rows.valueAt(row, column), want.at(column))
                    << "row " << row << " column " << column;
        }
    }
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

// With a server cursor the embedded database still accepts GETDATE() and gives back a valid
// QDateTime.
TEST_F(EmbeddedGatewayTest, ServerClockComesBackAsALocalDateTime) {
    ASSERT_TRUE(db().OpenDb(QStringLiteral("S"), 10));
    RowSet rows = db().RunQuery(QStringLiteral("SELECT GETDATE() AS FECHA"));
    ASSERT_FALSE(rows.eof());
    const QVariant now = rows.value(QStringLiteral("fecha"));
    EXPECT_EQ(now.typeId(), QMetaType::QDateTime);
    EXPECT_TRUE(now.toDateTime().isValid());
}

// A missing file is not created by the open attempt, and the one message names it.
TEST_F(EmbeddedGatewayTest, MissingDatabaseFileIsAClearError) {
    runContext().MainConnectionString = connectionTextFor(QStringLiteral("sqlite:no-such.sqlite"));
    EXPECT_FALSE(db().OpenDb(QString(), 0));
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(m_ui.messages().first().text.contains(QStringLiteral("no-such.sqlite")));
    EXPECT_FALSE(QFile::exists(m_demo.folder() + QStringLiteral("/no-such.sqlite")));
}

// 4096 bytes of 'x' are not a database, so the open fails with one message naming the file and the
// gateway stays closed.
TEST_F(EmbeddedGatewayTest, GarbageFileIsAClearError) {
    QFile garbage(m_demo.folder() + QStringLiteral("/garbage.sqlite"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    runContext().MainConnectionString = connectionTextFor(QStringLiteral("sqlite:garbage.sqlite"));
    EXPECT_FALSE(db().OpenDb(QString(), 0));
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(m_ui.messages().first().text.contains(QStringLiteral("garbage.sqlite")));
    EXPECT_FALSE(db().isOpen());
}

// After closing, the next open reads whatever file now stands at the path, so a replacement that
// is not a database fails with one message.
TEST_F(EmbeddedGatewayTest, ReplacedFileIsOpenedAfresh) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows neither removes nor replaces a database file the program holds open";
#endif
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    db().CloseDb();
    // Another program puts a different file at the same path.
    ASSERT_TRUE(QFile::remove(m_demo.databasePath()));
    QFile garbage(m_demo.databasePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    EXPECT_FALSE(db().OpenDb(QString(), 0));
    EXPECT_EQ(m_ui.messages().size(), 1);
}

// expectedPart is compared without regard to case.
struct BadCommand {
    const char* text;
    const char* expectedPart; // part of the engine's text
};

class RefusedCommands : public EmbeddedGatewayTest, public ::testing::WithParamInterface<BadCommand> {};

// The users table is read straight from the file before and after, so a refused statement is shown
// to have changed nothing.
TEST_P(RefusedCommands, ShowTheEngineTextAndChangeNothing) {
    const auto snapshot = [this] {
        return m_demo.sql(QStringLiteral(
            "SELECT IdUsuario, Nombre, ClaveHash, Activo, LastLogin FROM Usuarios ORDER BY 1"));
    };
    const QList<QVariantList> usersBefore = snapshot();
    ASSERT_FALSE(usersBefore.isEmpty());
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet rows = db().RunQuery(QString::fromUtf8(GetParam().text));
    EXPECT_FALSE(rows.ok());
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_EQ(m_ui.messages().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(m_ui.messages().first().text.contains(QString::fromUtf8(GetParam().expectedPart),
                                                      Qt::CaseInsensitive))
        << qPrintable(m_ui.messages().first().text);
    EXPECT_EQ(snapshot(), usersBefore);
    // The connection is still usable.
    EXPECT_TRUE(db().RunQuery(QStringLiteral("SELECT IDVER FROM SYSDATA")).ok());
}

// An unclosed quote, an unknown procedure and a parameter given twice; each message must contain
// the position, the procedure or the parameter name.
INSTANTIATE_TEST_SUITE_P(
    Gateway, RefusedCommands,
    ::testing::Values(BadCommand{"Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo", "posición"},
                      BadCommand{"Exec nuvNoExiste @Opcion='A'", "nuvNoExiste"},
                      BadCommand{"Exec nuvSetUsuarios @Opcion='02', @IdUsuario='demo', @IdUsuario='x'",
                                 "IdUsuario"}));

} // namespace

namespace {

// A text with apostrophes, composed with SqlText, reaches the embedded database whole and comes
// back whole.
TEST_F(EmbeddedGatewayTest, ApostrophesSurviveTheRoundTrip) {
    // The new password holds an apostrophe; SqlText prepares it for the quoted parameter.
    const QString password = QStringLiteral("o'brien");
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    RowSet changed =
        db().RunQuery(QStringLiteral("Exec nuvSetUsuarios @IDUSUARIO='demo', @CLAVE='demo', @NUEVA='") +
                      SqlText(password) + QStringLiteral("', @OPCION='02'"));
    ASSERT_FALSE(changed.eof());
    // The change's reply must carry 1 in its ERROR column.
    EXPECT_EQ(changed.value(QStringLiteral("ERROR")).toInt(), 1);
    db().CloseDb();

    // Logging in with the new password on a fresh connection shows that it was stored whole: the
    // Error text is empty.
    ASSERT_TRUE(db().OpenDb(QStringLiteral("S"), 10));
    RowSet login =
        db().RunQuery(QStringLiteral("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='") +
                      SqlText(password) + QStringLiteral("', @Modulo='Compras'"));
    ASSERT_FALSE(login.eof());
    EXPECT_EQ(login.text(QStringLiteral("Error")), QString());

    // An unknown user name with an apostrophe must come back whole inside the error text, still
    // with no message shown.
    RowSet unknown = db().RunQuery(QStringLiteral("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='") +
                                   SqlText(QStringLiteral("o'brien")) +
                                   QStringLiteral("', @Contrasena='x', @Modulo='Compras'"));
    ASSERT_FALSE(unknown.eof());
    EXPECT_TRUE(unknown.text(QStringLiteral("Error")).contains(QStringLiteral("o'brien")));
    EXPECT_TRUE(m_ui.messages().isEmpty());
}

} // namespace
