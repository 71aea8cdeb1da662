/*
 * Checks the T-SQL translator against a table of statement pairs, one parameterized test per pair.
 * It also checks DateText's parsing of call dates and its recognition and normalisation of server
 * date-times.
 */
#include "suitedb/TsqlTranslator.h"

#include "suitedb/DateText.h"

#include <gtest/gtest.h>

using suitedb::DateText;
using suitedb::TsqlTranslator;

namespace {

// One case: the statement as written for the server and the text the translator must give for
// SQLite.
struct Translation {
    std::string tsql;
    std::string sqlite;
};

class TranslatorCases : public ::testing::TestWithParam<Translation> {};

TEST_P(TranslatorCases, Translates) {
    EXPECT_EQ(TsqlTranslator::translate(GetParam().tsql), GetParam().sqlite);
}

// Database and schema prefixes in any written form are dropped, + between texts becomes || and the
// N prefix goes. Calls such as GetDate and quoted text are left as they are.
INSTANTIATE_TEST_SUITE_P(
    Statements, TranslatorCases,
    ::testing::Values(
        Translation{
            "SELECT CODIGO, CODIGO + '-' + DESCRIPCION AS DESCRIPCION FROM SISTEMA_NUV.DBO.CXC_TRANSACCIONES "
            "WHERE TIPO2='R' ORDER BY CODIGO",
            "SELECT CODIGO, CODIGO || '-' || DESCRIPCION AS DESCRIPCION FROM CXC_TRANSACCIONES "
            "WHERE TIPO2='R' ORDER BY CODIGO"},
        Translation{"SELECT * FROM SYSDATA", "SELECT * FROM SYSDATA"},
        Translation{"Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'",
                    "Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'"},
        Translation{"select u.Nombre from dbo.Usuarios u", "select u.Nombre from Usuarios u"},
        Translation{"select * from [BrevaliaOne].[dbo].[Usuarios]", "select * from [Usuarios]"},
        Translation{"select * from BrevaliaOne..Parametros", "select * from Parametros"},
        Translation{"select dbo.T.* from dbo.T", "select T.* from T"},
        // Numbers still add; texts inside quotes are never touched.
        Translation{"SELECT 1 + 2, 'a+b' + N'c', 'x.dbo.y' AS T",
                    "SELECT 1 + 2, 'a+b' || 'c', 'x.dbo.y' AS T"},
        Translation{"SELECT 'It''s' + x", "SELECT 'It''s' || x"}));

TEST(DateText, ParsesTheCallDateForms) {
    // Day-month-year with a three-letter month is read in any letter case and with a one-digit
    // day; ISO and eight-digit forms are accepted too.
    EXPECT_EQ(DateText::parseDate("05-Mar-2021"), "2021-03-05");
    EXPECT_EQ(DateText::parseDate("5-mar-2021"), "2021-03-05");
    EXPECT_EQ(DateText::parseDate("29-FEB-2024"), "2024-02-29");
    EXPECT_EQ(DateText::parseDate("2021-12-31"), "2021-12-31");
    EXPECT_EQ(DateText::parseDate("20211231"), "2021-12-31");
    // Rejected: 29 February of a non-leap year, an unknown month, a slash-separated date and the
    // empty text.
    EXPECT_EQ(DateText::parseDate("29-Feb-2023"), std::nullopt);
    EXPECT_EQ(DateText::parseDate("05-Mzo-2021"), std::nullopt);
    EXPECT_EQ(DateText::parseDate("05/03/2021"), std::nullopt);
    EXPECT_EQ(DateText::parseDate(""), std::nullopt);
}

TEST(DateText, RecognisesServerDateTimes) {
    // A date-time needs a time to the second, with at most three fractional digits, an hour below
    // 24 and nothing after it; normalize turns a bare date into midnight of that day.
    EXPECT_TRUE(DateText::isDateTime("2021-03-05 14:07:09"));
    EXPECT_TRUE(DateText::isDateTime("2021-03-05 14:07:09.123"));
    EXPECT_FALSE(DateText::isDateTime("2021-03-05"));
    EXPECT_FALSE(DateText::isDateTime("2021-03-05 24:00:00"));
    EXPECT_FALSE(DateText::isDateTime("2021-03-05 14:07:09.1234"));
    EXPECT_FALSE(DateText::isDateTime("2021-03-05 14:07:09 "));
    EXPECT_EQ(DateText::normalize("2021-03-05"), "2021-03-05 00:00:00");
    EXPECT_TRUE(DateText::isDateTime(DateText::now()));
}

} // namespace
