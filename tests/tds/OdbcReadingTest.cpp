// What the ODBC connection gives for each kind of column and each shape of batch, through the
// real driver (unixODBC, FreeTDS) against the protocol test server: the type and value of every
// value as the program's readers take them (numbers with a fraction as double, dates as
// QDateTime, pictures as QByteArray, NULL as an invalid QVariant), the first result that has
// columns, and an error anywhere in the batch as the command's failure.

#include "DemoDatabase.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"
#include "core/OdbcBackend.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Long enough to travel as NVARCHAR(MAX), with a character outside Latin-1.
QString longNote() {
    QString text;
    for (int i = 0; i < 700; ++i)
        text += QStringLiteral("Nota %1 €;").arg(i % 10);
    return text;
}

const QByteArray Picture = QByteArray::fromHex("00ff10800d0a7f");

class OdbcReading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        // Declared types the way the suite's tables declare them; the server types each column
        // from its declaration, its name (the suite's flags and amounts) and its values.
        ASSERT_TRUE(m_demo.sqlExec(QStringLiteral(
            "CREATE TABLE Tipos (Orden INTEGER, Entero INTEGER, Grande INTEGER, Activo INTEGER, "
            "Monto REAL, Razon REAL, Fecha DATETIME, Nombre TEXT, Notas TEXT, Foto BLOB)")));
        ASSERT_TRUE(
            m_demo.sqlExec(QStringLiteral("INSERT INTO Tipos VALUES (1, -42, 5000000000, 1, 1234.5, 0.25, "
                                          "'2026-12-14 08:30:15.250', 'Peña', ?, ?)"),
                           {longNote(), Picture}));
        ASSERT_TRUE(m_demo.sqlExec(QStringLiteral(
            "INSERT INTO Tipos VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")));
        ASSERT_TRUE(m_demo.sqlExec(QStringLiteral("CREATE TABLE Renglones (SERIE TEXT, NUMERO INTEGER, "
                                                  "Monto REAL, Notas TEXT)")));
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(
                m_demo.sqlExec(QStringLiteral("INSERT INTO Renglones VALUES ('A', ?, ?, ?)"),
                               {i, i + 0.5, i % 2 ? QVariant() : QVariant(QStringLiteral("O'Brien"))}));
        // A value its column's type cannot carry, after two that fit: the server refuses the
        // result after the rows before it.
        ASSERT_TRUE(m_demo.sqlExec(QStringLiteral("CREATE TABLE Mezcla (Orden INTEGER, Valor INTEGER)")));
        ASSERT_TRUE(m_demo.sqlExec(
            QStringLiteral("INSERT INTO Mezcla VALUES (1, 10), (2, 20), (3, 'diez'), (4, 40)")));
        m_server = std::make_unique<TdsTestServer>(m_demo.databasePath());
        ASSERT_TRUE(m_server->isValid());
    }

    std::unique_ptr<DbConnection> connect(bool serverCursor) {
        QString error;
        auto connection = OdbcBackend::connectQtSql(
            QStringLiteral("QODBC"), OdbcConnectionText::text(m_server->dataSource(), 10),
            OdbcConnectionText::connectOptions(10), serverCursor, &error);
        EXPECT_NE(connection, nullptr) << error.toStdString();
        return connection;
    }

    static QList<QVariantList> readAll(RowSet& rows) {
        QList<QVariantList> read;
        for (; !rows.eof(); rows.moveNext()) {
            QVariantList row;
            for (int i = 0; i < rows.columns().size(); ++i)
                row.append(rows.value(i));
            read.append(row);
        }
        return read;
    }

    int logins() const { return m_server->totals().logins; }

    DemoDatabase m_demo;
    ScopedScriptedUi m_ui;
    std::unique_ptr<TdsTestServer> m_server;
};

// The same value, of the same type; NULL only as an invalid QVariant.
void expectSameValue(const QVariant& read, const QVariant& expected, const char* column) {
    EXPECT_EQ(read.metaType(), expected.metaType())
        << column << ": " << read.metaType().name() << " for " << expected.metaType().name();
    EXPECT_EQ(read, expected) << column << ": " << read.toString().left(80).toStdString();
}

struct ColumnCase {
    const char* column;
    QVariant value;
};

TEST_F(OdbcReading, EachKindOfColumnComesWithItsTypeAndValue) {
    const QList<ColumnCase> cases = {
        {"Orden", QVariant(1)},
        {"Entero", QVariant(-42)},
        {"Grande", QVariant(qlonglong(5000000000))},
        {"Activo", QVariant(1U)},
        {"Monto", QVariant(1234.5)},
        {"Razon", QVariant(0.25)},
        {"Fecha", QVariant(QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15, 250)))},
        {"Nombre", QVariant(QStringLiteral("Peña"))},
        {"Notas", QVariant(longNote())},
        {"Foto", QVariant(Picture)},
    };
    for (const bool serverCursor : {false, true}) {
        SCOPED_TRACE(serverCursor ? "server cursor" : "client cursor");
        auto connection = connect(serverCursor);
        ASSERT_NE(connection, nullptr);
        QString error;
        RowSet rows = connection->execute(QStringLiteral("SELECT * FROM Tipos ORDER BY Orden"), &error);
        ASSERT_TRUE(rows.ok()) << error.toStdString();
        QStringList columns;
        for (const ColumnCase& c : cases)
            columns << QString::fromLatin1(c.column);
        EXPECT_EQ(rows.columns(), columns);
        const QList<QVariantList> read = readAll(rows);
        EXPECT_TRUE(rows.ok());
        ASSERT_EQ(read.size(), 2);
        for (int i = 0; i < cases.size(); ++i) {
            expectSameValue(read[0].value(i), cases[i].value, cases[i].column);
            // The second row: NULL in every column but the first.
            if (i > 0)
                expectSameValue(read[1].value(i), QVariant(), cases[i].column);
        }
    }
}

struct BatchCase {
    const char* name;
    const char* text;
    const char* columns; // joined by '|'; for a failure, nullptr
    // The rows the embedded database gives for the same (text columns only); for a failure,
    // the whole message.
    const char* rowsOrError;
};

void PrintTo(const BatchCase& c, std::ostream* out) {
    *out << c.name;
}

class OdbcBatches : public OdbcReading, public ::testing::WithParamInterface<std::pair<BatchCase, bool>> {};

TEST_P(OdbcBatches, GiveTheFirstRowsOrTheError) {
    const BatchCase& c = GetParam().first;
    auto connection = connect(GetParam().second);
    ASSERT_NE(connection, nullptr);
    QString error;
    RowSet rows = connection->execute(QString::fromUtf8(c.text), &error);
    const QList<QVariantList> read = readAll(rows);
    EXPECT_FALSE(connection->answerLost());
    if (c.columns) {
        ASSERT_TRUE(rows.ok()) << error.toStdString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(rows.columns().join(u'|'), QString::fromLatin1(c.columns));
        const QList<QVariantList> expected =
            c.rowsOrError ? m_demo.sql(QString::fromUtf8(c.rowsOrError)) : QList<QVariantList>();
        EXPECT_FALSE(c.rowsOrError && expected.isEmpty());
        ASSERT_EQ(read.size(), expected.size());
        for (int r = 0; r < read.size(); ++r)
            for (int i = 0; i < expected[r].size(); ++i)
                expectSameValue(read[r].value(i), expected[r][i], c.name);
    } else {
        EXPECT_FALSE(rows.ok());
        EXPECT_TRUE(read.isEmpty());
        EXPECT_EQ(error, QString::fromUtf8(c.rowsOrError)) << error.toStdString();
    }
    // Refused, not lost: the connection goes on without a new log-in.
    EXPECT_TRUE(connection->execute(QStringLiteral("SELECT COUNT(*) AS N FROM Tipos"), &error).ok())
        << error.toStdString();
    EXPECT_EQ(logins(), 1);
}

const BatchCase Batches[] = {
    {"no result", "UPDATE Tipos SET Orden = Orden", "", nullptr},
    // The server answers a procedure as SQL Server answers one that counts a statement's rows
    // before its result.
    {"a row count before the rows", "Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'", "IdMenu|Nombre",
     "SELECT IdMenu, Nombre FROM Menu WHERE IdModulo = 'ID' AND Tipo = 'C' ORDER BY Orden, IdMenu"},
    {"rows then an error", "SELECT Orden, Valor FROM Mezcla ORDER BY Orden", nullptr,
     "Conversion failed when converting the nvarchar value 'diez' to data type int."},
    {"refused at once", "SELECT * FROM NoSuchTable", nullptr,
     "El nombre de objeto 'NoSuchTable' no es válido."},
};

std::vector<std::pair<BatchCase, bool>> batchCases() {
    std::vector<std::pair<BatchCase, bool>> cases;
    for (const BatchCase& c : Batches)
        for (const bool serverCursor : {false, true})
            // A server cursor gives the rows before the error: a case of its own below.
            if (!(serverCursor && QByteArray(c.name) == "rows then an error"))
                cases.emplace_back(c, serverCursor);
    return cases;
}

// A test's name: the case's words and the cursor's place.
std::string caseName(const ::testing::TestParamInfo<std::pair<BatchCase, bool>>& param) {
    QString name = QString::fromLatin1(param.param.first.name);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
    name += param.param.second ? QStringLiteral("_S") : QStringLiteral("_C");
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shapes, OdbcBatches, ::testing::ValuesIn(batchCases()), caseName);

// A server cursor's rows, then an error among the results: the rows read so far
// stand, the error ends the reading, and the connection under them is in doubt: the next
// command logs in anew.
TEST_F(OdbcReading, ErrorAfterTheRowsOfAServerCursorEndsThemAndTheConnection) {
    auto connection = connect(true);
    ASSERT_NE(connection, nullptr);
    QString error;
    RowSet rows =
        connection->execute(QStringLiteral("SELECT Orden, Valor FROM Mezcla ORDER BY Orden"), &error);
    ASSERT_TRUE(rows.ok()) << error.toStdString();
    QList<QVariantList> read;
    QVariantList row;
    while (rows.takeNext(&row))
        read.append(row);
    EXPECT_FALSE(rows.ok());
    EXPECT_EQ(read, QList<QVariantList>({{1, 10}, {2, 20}}));
    EXPECT_EQ(m_ui.messageTexts(),
              QStringList({QStringLiteral(
                  "Conversion failed when converting the nvarchar value 'diez' to data type int.")}));
    EXPECT_EQ(logins(), 1);
    RowSet next = connection->execute(QStringLiteral("SELECT COUNT(*) AS N FROM Tipos"), &error);
    ASSERT_TRUE(next.ok()) << error.toStdString();
    EXPECT_EQ(next.value(0), QVariant(2));
    EXPECT_EQ(logins(), 2);
}

TEST_F(OdbcReading, ClientCursorReadsEverythingAtOnce) {
    auto connection = connect(false);
    ASSERT_NE(connection, nullptr);
    QString error;
    RowSet rows = connection->execute(QStringLiteral("SELECT * FROM Renglones ORDER BY NUMERO"), &error);
    ASSERT_TRUE(rows.ok()) << error.toStdString();
    EXPECT_EQ(rows.columns(), QStringList({QStringLiteral("SERIE"), QStringLiteral("NUMERO"),
                                           QStringLiteral("Monto"), QStringLiteral("Notas")}));
    EXPECT_EQ(rows.rowCount(), 5);
    EXPECT_TRUE(rows.isNull(QStringLiteral("NOTAS")));
    EXPECT_FALSE(rows.value(QStringLiteral("NOTAS")).isValid());
    rows.moveNext();
    EXPECT_EQ(rows.text(QStringLiteral("notas")), QStringLiteral("O'Brien"));
    EXPECT_DOUBLE_EQ(rows.value(QStringLiteral("MONTO")).toDouble(), 2.5);
    QList<int> numbers;
    for (; !rows.eof(); rows.moveNext())
        numbers << rows.value(QStringLiteral("numero")).toInt();
    EXPECT_EQ(numbers, QList<int>({2, 3, 4, 5}));
}

TEST_F(OdbcReading, ServerCursorRowsSurviveAnotherCommandOnTheConnection) {
    auto connection = connect(true);
    ASSERT_NE(connection, nullptr);
    QString error;
    RowSet first = connection->execute(QStringLiteral("SELECT * FROM Renglones ORDER BY NUMERO"), &error);
    ASSERT_TRUE(first.ok()) << error.toStdString();
    ASSERT_FALSE(first.eof());
    EXPECT_EQ(first.value(QStringLiteral("NUMERO")).toInt(), 1);
    first.moveNext();
    // Another command before the first rows are all read.
    RowSet second = connection->execute(QStringLiteral("SELECT COUNT(*) AS N FROM Renglones"), &error);
    ASSERT_TRUE(second.ok()) << error.toStdString();
    EXPECT_EQ(second.value(QStringLiteral("N")).toInt(), 5);
    QList<int> numbers;
    for (; !first.eof(); first.moveNext())
        numbers << first.value(QStringLiteral("NUMERO")).toInt();
    EXPECT_EQ(numbers, QList<int>({2, 3, 4, 5}));
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(logins(), 1);
}

TEST_F(OdbcReading, ClosingTheConnectionEndsUnreadRows) {
    auto connection = connect(true);
    ASSERT_NE(connection, nullptr);
    QString error;
    RowSet rows = connection->execute(QStringLiteral("SELECT * FROM Renglones"), &error);
    ASSERT_FALSE(rows.eof());
    connection.reset();
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
}

} // namespace
} // namespace despachos::test
