// The bytes of the test server: what it reads from a client and how it lays out its answers,
// checked against the layouts of the protocol's documentation.

#include "DemoDatabase.h"
#include "TdsTestMessages.h"
#include "tds/TdsSession.h"
#include "tds/TdsTypes.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace tds;
using namespace tds::test;

TEST(TdsCodec, LoginCarriesTheLoginThePasswordAndTheDatabase) {
    const auto login = parseLogin7(login7(u"nuv", u"+-482915", u"BrevaliaOne", 8192));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->tdsVersion, Tds74);
    EXPECT_EQ(login->packetSize, 8192u);
    EXPECT_EQ(login->userName, "nuv");
    EXPECT_EQ(login->password, "+-482915");
    EXPECT_EQ(login->database, "BrevaliaOne");
    EXPECT_EQ(login->hostName, "PUESTO-07");
    EXPECT_EQ(login->appName, "despachos");
    // Characters beyond Latin-1 survive the scrambling.
    EXPECT_EQ(parseLogin7(login7(u"nuv", u"contraseña®€", u""))->password, "contraseña®€");
}

TEST(TdsCodec, TruncatedOrLyingLoginIsRefused) {
    Bytes message = login7(u"nuv", u"+-482915", u"BrevaliaOne");
    Bytes shortened(message.begin(), message.end() - 10);
    EXPECT_FALSE(parseLogin7(shortened)); // its length field no longer matches
    // Bytes 36 and 37 are the host name's offset, the first pointer after the four-byte total and
    // the 32-byte head; written little-endian they become 0xFFF0, far past the end of this
    // message.
    message[36] = 0xF0;                   // host name pointing past the end
    message[37] = 0xFF;
    EXPECT_FALSE(parseLogin7(message));
    // Twenty zero bytes are shorter than the fixed part a login needs.
    EXPECT_FALSE(parseLogin7(Bytes(20, 0)));
}

TEST(TdsCodec, BatchTextSkipsTheHeadersAndKeepsEveryCharacter) {
    const std::string text = "Exec nuvSetPilotos @NOMBRE='PEÑA ÁLVAREZ ® 😀'";
    // The text goes out as UTF-16 behind ALL_HEADERS and must come back unchanged, including the
    // emoji that needs a surrogate pair.
    EXPECT_EQ(batchText(batch(text)), text);
    Bytes malformed = batch("SELECT 1");
    malformed[0] = 0xFF; // headers longer than the message
    EXPECT_FALSE(batchText(malformed));
    // Two bytes are too few even for the headers' own four-byte total.
    EXPECT_FALSE(batchText(Bytes{1, 0}));
}

TEST(TdsCodec, PreLoginIsReadAndAnsweredWithoutEncryption) {
    // VERSION, ENCRYPTION (on), INSTOPT "MSSQLServer", terminator.
    TdsWriter request;
    for (const std::uint8_t b :
         {0x00, 0, 16, 0, 6, 0x01, 0, 22, 0, 1, 0x02, 0, 23, 0, 12, 0xFF, 9, 0, 0, 0, 0, 0, 1})
        request.u8(b);
    for (const char c : std::string("MSSQLServer"))
        request.u8(std::uint8_t(c));
    request.u8(0);
    // The option table is read by offsets, so the instance name is read from where its entry
    // points, after the table and its terminator.
    const auto prelogin = parsePreLogin(request.data());
    ASSERT_TRUE(prelogin);
    EXPECT_EQ(prelogin->encryption, 1);
    EXPECT_EQ(prelogin->instance, "MSSQLServer");

    // The server's own answer is read back with the same parser, so its layout must be one a
    // client's pre-login reader accepts.
    const auto answer = parsePreLogin(preLoginAnswer());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->encryption, 2); // not supported
    // An ENCRYPTION entry whose offset, 200, points past a six-byte message must be refused rather
    // than read.
    EXPECT_FALSE(parsePreLogin(Bytes{0x01, 0, 200, 0, 1, 0xFF}));
}

TEST(TdsCodec, LongAnswersAreCutIntoPacketsOfTheAgreedSize) {
    const Bytes payload(10000, 0x5A);
    const Bytes packets = packetize(PacketType::Reply, payload, 4096);
    // Each packet carries its own header, and 10000 bytes need three packets of at most 4096
    // bytes, so exactly three headers are added.
    ASSERT_EQ(packets.size(), payload.size() + 3 * HeaderSize);
    // The first two packets are full; the third takes what is left after two packets of 4096 minus
    // HeaderSize bytes, plus its own header.
    const std::size_t lengths[] = {4096, 4096, 10000 - 2 * (4096 - HeaderSize) + HeaderSize};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // Byte 0 is the reply's packet type, byte 1 the status, which marks only the last packet
        // as the end of the message, and bytes 2 and 3 the length with the high byte first, header
        // included.
        EXPECT_EQ(packets[at], 0x04);
        EXPECT_EQ(packets[at + 1], i == 2 ? StatusEndOfMessage : 0);
        EXPECT_EQ((std::size_t(packets[at + 2]) << 8) | packets[at + 3], lengths[i]);
        EXPECT_EQ(packets[at + 6], i + 1); // packet number
        at += lengths[i];
    }
    // A message broken off never marks its end.
    const Bytes broken = packetize(PacketType::Reply, payload, 4096, false);
    // 2 * 4096 + 1 is the status byte of the third packet's header.
    EXPECT_EQ(broken[2 * 4096 + 1], 0);
}

TEST(TdsCodec, Utf16RoundTripsEveryCharacterTheSuiteStores) {
    const std::string text = "ñÑáéíóúü ® € 😀 \t\n'\"";
    EXPECT_EQ(toUtf8(toUtf16(text)), text);
    EXPECT_EQ(toUtf16("😀").size(), 2u);                 // a surrogate pair
    EXPECT_EQ(toUtf8(toUtf16("\xC3")), "\xEF\xBF\xBD"); // a cut sequence becomes U+FFFD
}

// A date as text, and the two numbers the server stores for it: days from 1900-01-01 and ticks of
// 1/300 second since midnight.
struct DateCase {
    const char* iso;
    std::int32_t days;
    std::uint32_t ticks;
};

class TdsDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(TdsDates, AreStoredAsDaysAndThreeHundredths) {
    const auto parts = dateTimeParts(GetParam().iso);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->days, GetParam().days);
    EXPECT_EQ(parts->ticks, GetParam().ticks);
}

// 13:45:30.500 is 49530.5 seconds, and times 300 gives 14859150 ticks; 23:59:59.999 rounds to
// 25920000 ticks, a whole day, so it becomes 0 ticks on day 44259. Days before 1900 are negative.
INSTANTIATE_TEST_SUITE_P(Tds, TdsDates,
                         ::testing::Values(DateCase{"1900-01-01 00:00:00", 0, 0},
                                           DateCase{"2021-03-05 13:45:30.500", 44258, 14859150},
                                           DateCase{"2000-02-29", 36583, 0}, DateCase{"1899-12-31", -1, 0},
                                           DateCase{"2021-03-05 23:59:59.999", 44259, 0}));

TEST(TdsCodec, TextThatIsNoDateIsNoDate) {
    // An empty string, a thirteenth month, a month by name and a bad digit in the hour each give
    // no value.
    for (const char* text : {"", "2021-13-01", "05-Mar-2021", "2021-03-05 1x:00:00"})
        EXPECT_FALSE(dateTimeParts(text)) << text;
}

TEST(TdsTypes, ColumnsTakeTheTypesTheSuiteDeclares) {
    suitedb::Result result;
    result.columns = {"NOMBRE", "IdPiloto", "Grande", "Activo", "Cantidad",
                      "Lat",    "Fecha",    "LOGO",   "Mezcla", "Nada"};
    using suitedb::Value;
    result.rows.push_back({Value{std::string("PEÑA")}, Value{std::int64_t(3)}, Value{std::int64_t(1) << 40},
                           Value{std::int64_t(1)}, Value{2.5}, Value{14.6},
                           Value{suitedb::DateTime{"2021-03-05 00:00:00"}}, Value{suitedb::Blob{{1, 2}}},
                           Value{std::int64_t(1)}, Value{}});
    result.rows.push_back({Value{}, Value{}, Value{}, Value{std::int64_t(0)}, Value{std::int64_t(4)}, Value{},
                           Value{}, Value{}, Value{std::string("x")}, Value{}});
    const std::vector<SqlType> expected = {
        SqlType::NVarChar, SqlType::Int,      SqlType::BigInt,       SqlType::Bit,      SqlType::Decimal,
        SqlType::Float,    SqlType::DateTime, SqlType::VarBinaryMax, SqlType::NVarChar, SqlType::NVarChar};
    // Each column's type follows all its rows: 3 beside a null stays Int, 2^40 needs BigInt, only
    // 0 and 1 make Bit, 2.5 with 4 is Decimal, a number mixed with text is NVarChar, and a column
    // of nulls is NVarChar too.
    EXPECT_EQ(columnTypes(result), expected);
    // A flag column with a value other than 0 and 1 is an ordinary number; long text is MAX.
    result.rows[1][3] = Value{std::int64_t(2)};
    result.rows[1][0] = Value{std::string(4001, 'x')};
    EXPECT_EQ(columnTypes(result)[3], SqlType::Int);
    // 4001 characters exceed the 4000 an NVARCHAR(n) can hold, so the column becomes
    // NVARCHAR(MAX).
    EXPECT_EQ(columnTypes(result)[0], SqlType::NVarCharMax);
}

// Answers of the session, on the demo database, read token by token.
class TdsAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_demo.isValid());
        // The same file is opened directly, so a test can compare an answer with what the database
        // itself returns.
        m_database = suitedb::Database::open(QFile::encodeName(m_demo.databasePath()).toStdString());
    }
    Bytes answer(const std::string& text, bool* complete = nullptr) {
        bool done = true;
        // answerBatch sets done to false when the answer was cut off, as the cut-off test checks;
        // it starts true for callers that pass no flag.
        Bytes bytes = TdsSession::answerBatch(m_shared, *m_database, text, &done);
        if (complete)
            *complete = done;
        return bytes;
    }

    despachos::test::DemoDatabase m_demo;
    ServerShared m_shared;
    std::unique_ptr<suitedb::Database> m_database;
};

TEST_F(TdsAnswers, ProcedureSendsItsInnerCountThenItsRowsThenItsStatus) {
    const Bytes bytes = answer("Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1', @Especial=''");
    ASSERT_GT(bytes.size(), 30u);
    // A DONEINPROC token is 13 bytes (token, two of status, two of command and eight of row
    // count), so the result set's metadata starts at byte 13.
    EXPECT_EQ(bytes[0], std::uint8_t(Token::DoneInProc));
    EXPECT_EQ(bytes[1], DoneMore | DoneCount);
    EXPECT_EQ(bytes[13], std::uint8_t(Token::ColMetadata));
    // ... RETURNSTATUS 0, then the final DONEPROC.
    const std::size_t end = bytes.size();
    // RETURNSTATUS takes 5 bytes and DONEPROC 13, so they start 18 and 13 bytes from the end; end
    // - 12 is the low byte of DONEPROC's status.
    EXPECT_EQ(bytes[end - 18], std::uint8_t(Token::ReturnStatus));
    EXPECT_EQ(bytes[end - 13], std::uint8_t(Token::DoneProc));
    EXPECT_EQ(bytes[end - 12], DoneFinal);
}

TEST_F(TdsAnswers, PlainStatementEndsWithItsRowCount) {
    const Bytes bytes = answer("SELECT IDVER FROM SYSDATA");
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_EQ(bytes[0], std::uint8_t(Token::ColMetadata));
    const std::size_t done = bytes.size() - 13;
    EXPECT_EQ(bytes[done], std::uint8_t(Token::Done));
    EXPECT_EQ(bytes[done + 1], DoneCount);
    // Past the token, two status bytes and two command bytes, byte 5 is the low byte of the row
    // count.
    EXPECT_EQ(bytes[done + 5], 1); // one row
}

TEST_F(TdsAnswers, RefusalIsAnErrorOfSeverity16WithTheProcedureText) {
    const Bytes bytes = answer("Exec nuvSetPilotos @OPCION='Z'");
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], std::uint8_t(Token::Error));
    // After the token and its two-byte length, bytes 3 to 6 hold the error number little-endian,
    // and 50000 fits in the first three; byte 7 is the state and byte 8 the class.
    EXPECT_EQ(bytes[3] | (bytes[4] << 8) | (bytes[5] << 16), 50000);
    EXPECT_EQ(bytes[8], 16); // severity
    // The text's length counts UTF-16 characters, so each takes two bytes from byte 11 on.
    const std::size_t characters = bytes[9] | (bytes[10] << 8);
    std::u16string message;
    for (std::size_t i = 0; i < characters; ++i)
        message.push_back(char16_t(bytes[11 + 2 * i] | (bytes[12 + 2 * i] << 8)));
    std::string expected;
    // The expected text is what the database raises for the same call, so the server must pass the
    // refusal on word for word.
    try {
        m_database->execute("Exec nuvSetPilotos @OPCION='Z'");
    } catch (const suitedb::Error& refusal) {
        expected = refusal.what();
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(toUtf8(message), expected);
    EXPECT_EQ(bytes[bytes.size() - 13], std::uint8_t(Token::DoneProc));
    EXPECT_EQ(bytes[bytes.size() - 12], DoneError);
}

TEST_F(TdsAnswers, CutOffBreaksTheResultSetOffInTheMiddle) {
    // With cutOffRows set, the session breaks the answer after that many rows, and the answer then
    // ends in neither of a procedure's done tokens.
    m_shared.cutOffRows = 2;
    bool complete = true;
    const Bytes bytes = answer("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'", &complete);
    EXPECT_FALSE(complete);
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_NE(bytes[bytes.size() - 13], std::uint8_t(Token::DoneProc));
    EXPECT_NE(bytes[bytes.size() - 13], std::uint8_t(Token::DoneInProc));
}

} // namespace
