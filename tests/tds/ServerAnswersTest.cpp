// What the protocol test server answers where a client notices the difference from SQL Server:
// SQL Server's error numbers, session statements at the start of a batch, the types of columns
// that carry no value, and the protocol version the client asked for.

#include "DemoDatabase.h"
#include "RawTdsClient.h"
#include "ScriptedUi.h"
#include "TdsTestMessages.h"
#include "TdsTestServer.h"
#include "tds/TdsSession.h"
#include "tds/TdsTypes.h"

#include <QFile>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

using tds::Bytes;
using tds::test::firstError;
using tds::test::FirstError;

// Answers batches without a socket: answerBatch turns the text into the token bytes a client would
// receive. It works on this one open database and on the state held in m_shared.
class ServerAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        m_database = suitedb::Database::open(QFile::encodeName(m_demo.databasePath()).toStdString());
        m_database->setServed(true); // as every session's
    }
    // Whether the answer came whole is not checked here. Only its bytes are returned.
    Bytes answer(const std::string& text) {
        bool complete = true;
        return tds::TdsSession::answerBatch(m_shared, *m_database, text, &complete);
    }

    DemoDatabase m_demo;
    tds::ServerShared m_shared;
    std::unique_ptr<suitedb::Database> m_database;
};

// One batch and the first error it must produce.
struct ErrorCase {
    const char* batch;
    std::uint32_t number;
    const char* text; // the start of the message
};

class ServerErrors : public ServerAnswers, public ::testing::WithParamInterface<ErrorCase> {};

// firstError gives the number and text of the first error token. The text is matched by its start,
// so an empty expected text checks only the number.
TEST_P(ServerErrors, CarrySqlServersNumbers) {
    const FirstError error = firstError(answer(GetParam().batch));
    EXPECT_EQ(error.number, GetParam().number) << error.text;
    EXPECT_TRUE(error.text.starts_with(GetParam().text)) << error.text;
}

// The cases are: an unknown procedure (2812), a missing comma between parameters (102), a text
// given to an int parameter (8114), a code that the demo data must already hold (2627), and a SET
// option the server does not support (195).
INSTANTIATE_TEST_SUITE_P(
    Tds, ServerErrors,
    ::testing::Values(
        ErrorCase{"Exec nuvNoExiste", 2812, "Could not find stored procedure 'nuvNoExiste'."},
        ErrorCase{"Exec nuvGetDespachos @OPCION='F' @NUMERO=1", 102, "Incorrect syntax near '@NUMERO=1'."},
        ErrorCase{"Exec nuvGetDespachos @OPCION='F', @NUMERO='uno'", 8114,
                  "Error converting data type varchar to int."},
        ErrorCase{"INSERT INTO CXC_TRANSACCIONES (CODIGO, DESCRIPCION, TIPO2) VALUES ('RR1', 'x', 'y')", 2627,
                  "Violation of PRIMARY KEY constraint 'PK_CXC_TRANSACCIONES'."},
        ErrorCase{"SET FMTONLY ON; Exec nuvGetDespachos @OPCION='C', @IdCD=1", 195,
                  "'FMTONLY' is not a recognized SET option."},
        // A procedure's own refusal keeps its text.
        ErrorCase{"Exec nuvSetPilotos @OPCION='Z'", 50000, "La opción 'Z' no existe"},
        // Nothing a plain statement reads hands out a password hash or a memory address.
        ErrorCase{"SELECT ClaveHash FROM Usuarios", 50000, ""},
        ErrorCase{"SELECT fts3_tokenizer('simple')", 50000, ""}));

// The token bytes from plain's first ColMetadata byte, minus plain's last 30 bytes, must appear
// somewhere inside withSet. This shows that the call's metadata and rows come through whole after
// the SET.
TEST_F(ServerAnswers, SessionStatementsBeforeACommandAreRunNotSwallowed) {
    const Bytes plain = answer("Exec nuvGetDespachos @OPCION='C', @IdCD=1");
    const Bytes withSet = answer("SET NOCOUNT ON; Exec nuvGetDespachos @OPCION='C', @IdCD=1");
    // The same column metadata and rows; under NOCOUNT no inner count comes before them.
    const auto metadataAt = [](const Bytes& bytes) {
        // Finds the offset of the first byte equal to the ColMetadata token, or the size when
        // there is none, which the ASSERT_LT below rules out.
        return std::find(bytes.begin(), bytes.end(), std::uint8_t(tds::Token::ColMetadata)) - bytes.begin();
    };
    ASSERT_LT(metadataAt(withSet), std::ptrdiff_t(withSet.size()));
    EXPECT_EQ(withSet[0], std::uint8_t(tds::Token::Done)); // the SET's own
    const Bytes rows(plain.begin() + metadataAt(plain), plain.end() - 30);
    EXPECT_NE(std::search(withSet.begin(), withSet.end(), rows.begin(), rows.end()), withSet.end());
    EXPECT_EQ(firstError(withSet).number, 0u);
}

// Comments anywhere a batch may hold them: before its session statements, its call or its
// statement, and between them.
struct CommentCase {
    const char* commented;
    const char* plain;
};

class CommentedBatches : public ServerAnswers, public ::testing::WithParamInterface<CommentCase> {};

// The error check comes first, so that two identical error answers cannot pass as equal.
TEST_P(CommentedBatches, AreAnsweredAsWithoutTheirComments) {
    const Bytes commented = answer(GetParam().commented);
    EXPECT_EQ(firstError(commented).number, 0u) << firstError(commented).text;
    EXPECT_EQ(commented, answer(GetParam().plain));
}

// The cases cover comments before and after statements, nested block comments, a line comment
// ending in a newline, and one that runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Tds, CommentedBatches,
    ::testing::Values(CommentCase{"/* c */ select 1", "select 1"}, CommentCase{"-- c\nselect 1", "select 1"},
                      CommentCase{"/* a /* nested */ b */ SET NOCOUNT ON; -- why\n"
                                  "SELECT IDVER /* the version */ FROM SYSDATA -- end",
                                  "SET NOCOUNT ON; SELECT IDVER FROM SYSDATA"},
                      CommentCase{"-- c\nExec nuvGetDespachos /* all */ @OPCION='C', /* a centre */ @IdCD=1",
                                  "Exec nuvGetDespachos @OPCION='C', @IdCD=1"}));

// A block comment that is never closed is refused with SQL Server's exact number and text.
TEST_F(ServerAnswers, ACommentWithoutItsEndIsError113) {
    const FirstError error = firstError(answer("/* c select 1"));
    EXPECT_EQ(error.number, 113u);
    EXPECT_EQ(error.text, "Missing end comment mark '*/'.");
}

// A driver with autocommit off: each command opens a transaction when none is open.
TEST_F(ServerAnswers, ImplicitTransactionsHoldWritesUntilTheCommit) {
    // Reads through the demo's own connection, apart from m_database, so it sees only committed
    // data.
    const auto name = [this] {
        return m_demo.sqlValue(QStringLiteral("SELECT Nombre FROM Pilotos WHERE IdPiloto = 3")).toString();
    };
    const QString before = name();
    const Bytes update =
        answer("SET IMPLICIT_TRANSACTIONS ON; UPDATE Pilotos SET Nombre = 'OTRO' WHERE IdPiloto = 3");
    EXPECT_EQ(firstError(update).number, 0u) << firstError(update).text;
    // The UPDATE opened a transaction and left it open, so the name is unchanged until the COMMIT.
    EXPECT_EQ(m_database->transactionCount(), 1);
    EXPECT_EQ(name(), before);
    EXPECT_EQ(firstError(answer("COMMIT TRANSACTION")).number, 0u);
    EXPECT_EQ(m_database->transactionCount(), 0);
    EXPECT_EQ(name(), QStringLiteral("OTRO"));
}

// The demo connection stores a text in a column that the served table types as int. Reading it
// back must fail with 245 rather than pass the text on.
TEST_F(ServerAnswers, ValueItsColumnsTypeCannotCarryIsError245) {
    ASSERT_TRUE(m_demo.sqlExec(
        QStringLiteral("UPDATE Usuarios SET ClaveIteraciones = 'muchas' WHERE IdUsuario = 'demo'")));
    const FirstError error =
        firstError(answer("SELECT IdUsuario, ClaveIteraciones FROM Usuarios ORDER BY IdUsuario"));
    EXPECT_EQ(error.number, 245u);
    EXPECT_EQ(error.text, "Conversion failed when converting the nvarchar value 'muchas' to data type int.");
}

// WHERE 1 = 0 returns no rows, so the column types can come only from the table's declarations and
// not from any values.
TEST_F(ServerAnswers, ColumnsWithoutValuesKeepTheirTablesTypes) {
    const Bytes bytes =
        answer("SELECT LastLogin, Activo, Nombre, ClaveIteraciones FROM Usuarios WHERE 1 = 0");
    ASSERT_GT(bytes.size(), 3u);
    ASSERT_EQ(bytes[0], std::uint8_t(tds::Token::ColMetadata));
    // This is the low byte of the two-byte column count: four columns.
    ASSERT_EQ(bytes[1], 4);
    // Each column: user type (4), flags (2), then its type.
    std::size_t at = 3;
    // Skips the user type and flags (6 bytes), reads the type byte, then skips its type
    // information and the name. The name is a one-byte character count followed by UTF-16. For
    // example, DATETIME with the name LastLogin starts at 3: its type byte is at 9, its length
    // byte at 10, its name count at 11, and the next column starts at 11+1+18=30.
    const auto nextType = [&bytes, &at] {
        const std::uint8_t type = bytes[at + 6];
        at += 7;
        switch (type) {
        case 0x6F:
        case 0x68:
        case 0x26:
            at += 1;
            break;
        case 0xE7:
            at += 2 + 5;
            break;
        default:
            break;
        }
        at += 1 + 2 * std::size_t(bytes[at]); // the name
        return type;
    };
    EXPECT_EQ(nextType(), 0x6F); // DATETIME
    EXPECT_EQ(nextType(), 0x68); // BIT
    EXPECT_EQ(nextType(), 0xE7); // NVARCHAR
    EXPECT_EQ(nextType(), 0x26); // INT
}

// A client of TDS 7.1 on a real socket: no pre-login, no headers before the batch's text.
class ProtocolVersions : public ::testing::TestWithParam<std::uint32_t> {};

// Sends one message and returns the tokens that arrived within 10 seconds. A reply that was cut
// short returns what came.
Bytes exchange(tds::SocketHandle socket, tds::PacketType type, const Bytes& payload) {
    EXPECT_TRUE(tds::test::sendMessage(socket, type, payload));
    return tds::test::readReply(socket, 10000).tokens;
}

TEST_P(ProtocolVersions, AreAnsweredInTheVersionAsked) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    TdsTestServer server(demo.databasePath());
    ASSERT_TRUE(server.isValid());
    const tds::SocketHandle socket = tds::test::connectTo(server.server().port());
    ASSERT_NE(socket, tds::NoSocket);
    const std::uint32_t version = GetParam();
    const Bytes login = exchange(socket, tds::PacketType::Login7,
                                 tds::test::login7(u"nuv", u"+-482915", u"BrevaliaOne", 4096, version));
    // The LOGINACK token is followed by a two-byte length and the interface byte. The four bytes
    // after these hold the version, most significant byte first. When no ack byte is found, ack
    // equals the size and the assertion fails.
    const auto ack =
        std::find(login.begin(), login.end(), std::uint8_t(tds::Token::LoginAck)) - login.begin();
    ASSERT_LT(std::size_t(ack) + 8, login.size());
    EXPECT_EQ((std::uint32_t(login[ack + 4]) << 24) | (std::uint32_t(login[ack + 5]) << 16) |
                  (std::uint32_t(login[ack + 6]) << 8) | login[ack + 7],
              version);
    const Bytes rows = exchange(socket, tds::PacketType::SqlBatch,
                                version < tds::Tds72 ? tds::test::batch71("SELECT IDVER FROM SYSDATA")
                                                     : tds::test::batch("SELECT IDVER FROM SYSDATA"));
    // The final DONE carries its row count in four bytes before 7.2, eight after.
    const std::size_t doneSize = version < tds::Tds72 ? 9 : 13;
    ASSERT_GT(rows.size(), doneSize);
    EXPECT_EQ(rows[rows.size() - doneSize], std::uint8_t(tds::Token::Done));
    // In DONE, the token byte, two status bytes and two command bytes come before the row count,
    // whose low byte is at offset 5.
    EXPECT_EQ(rows[rows.size() - doneSize + 5], 1); // one row
    tds::closeSocket(socket);
}

INSTANTIATE_TEST_SUITE_P(Tds, ProtocolVersions,
                         ::testing::Values(tds::Tds71, tds::Tds72, tds::Tds73, tds::Tds74));

// Through the client's own road: Qt's ODBC driver, unixODBC and FreeTDS.
class ServerAnswersOverOdbc : public ::testing::Test {
protected:
    // Routes the program's db() to the test server, so OpenDb goes through the ODBC connection
    // itself.
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        ASSERT_TRUE(m_server.isValid());
        m_server.useAsMainConnection();
        ASSERT_TRUE(db().OpenDb(QString(), 0)) << m_ui.messageTexts().join(u'|').toStdString();
    }
    void TearDown() override { db().CloseDb(); }

    DemoDatabase m_demo;
    TdsTestServer m_server{m_demo.databasePath()};
    ScopedScriptedUi m_ui;
};

// The columns and row count must equal those of the same call run directly on the demo database,
// and the program must show no message.
TEST_F(ServerAnswersOverOdbc, SetNoCountBeforeACallGivesItsRows) {
    const RowSet expected = m_demo.execute(QStringLiteral("Exec nuvGetDespachos @OPCION='C', @IdCD=1"));
    ASSERT_TRUE(expected.ok());
    ASSERT_GT(expected.rowCount(), 0);
    RowSet rows = db().RunQuery(QStringLiteral("SET NOCOUNT ON; Exec nuvGetDespachos @OPCION='C', @IdCD=1"));
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows.columns(), expected.columns());
    EXPECT_EQ(rows.rowCount(), expected.rowCount());
    EXPECT_TRUE(m_ui.messages().isEmpty()) << m_ui.messageTexts().join(u'|').toStdString();
}

// Exactly one message is shown, and it carries SQL Server's wording for an unknown procedure.
TEST_F(ServerAnswersOverOdbc, UnknownProcedureIsError2812) {
    EXPECT_FALSE(db().RunCommand(QStringLiteral("Exec nuvNoExiste")));
    ASSERT_EQ(m_ui.messages().size(), 1);
    EXPECT_TRUE(m_ui.messages().first().text.contains(
        QLatin1String("Could not find stored procedure 'nuvNoExiste'.")))
        << m_ui.messageTexts().join(u'|').toStdString();
}

} // namespace
} // namespace despachos::test
