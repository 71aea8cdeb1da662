// The test server's own reading of a batch: the session statements it answers itself, where each
// ends, and sp_executesql's statement with its parameters put in.

#include "tds/TdsStatements.h"

#include <gtest/gtest.h>

namespace {

using namespace tds;

using Words = std::vector<std::string>;

TEST(TdsStatements, SessionStatementsEndAtSemicolonLineOrNextStatement) {
    struct Case {
        std::string_view batch;
        Words words;
        std::string_view rest;
    };
    // takeStatement returns the words after the leading keyword and moves rest past the statement:
    // a semicolon ends it and leaves the blank after it, a line break or blank before the next
    // statement's keyword is dropped, commas separate words, and quoted text stays one word.
    const Case cases[] = {
        {"SET NOCOUNT ON", {"NOCOUNT", "ON"}, ""},
        {"SET LANGUAGE 'us english'; Exec nuvGetRutas", {"LANGUAGE", "'us english'"}, " Exec nuvGetRutas"},
        {"SET DATEFORMAT dmy\nSELECT 1", {"DATEFORMAT", "dmy"}, "SELECT 1"},
        {"set nocount on exec nuvGetRutas", {"nocount", "on"}, "exec nuvGetRutas"},
        {"SET ANSI_NULLS, QUOTED_IDENTIFIER ON", {"ANSI_NULLS", "QUOTED_IDENTIFIER", "ON"}, ""},
        {"BEGIN TRANSACTION SET XACT_ABORT ON", {"TRANSACTION"}, "SET XACT_ABORT ON"},
        {"COMMIT TRAN;", {"TRAN"}, ""},
        {"SET LANGUAGE 'Espa", {"LANGUAGE", "'Espa"}, ""}, // an unclosed quote runs to the end
    };
    for (const Case& c : cases) {
        // Each case starts from the whole batch, since takeStatement shortens the view it is
        // given.
        std::string_view rest = c.batch;
        EXPECT_EQ(takeStatement(rest), c.words) << c.batch;
        EXPECT_EQ(rest, c.rest) << c.batch;
    }
}

TEST(TdsStatements, KeywordsAreWholeWordsOfAnyCase) {
    // A keyword matches in any case, but only as a whole word: followed by nothing, a blank or a
    // semicolon, never by more letters.
    EXPECT_TRUE(startsWithWord("set nocount on", "SET"));
    EXPECT_TRUE(startsWithWord("SET", "SET"));
    EXPECT_FALSE(startsWithWord("SETTINGS", "SET"));
    EXPECT_FALSE(startsWithWord("SE", "SET"));
    EXPECT_TRUE(startsWithWord("SET;", "SET"));

    // BEGIN counts only when followed by TRAN or TRANSACTION, COMMIT and ROLLBACK count alone, and
    // extra blanks between the words are allowed.
    EXPECT_TRUE(isTransactionStatement("BEGIN TRAN"));
    EXPECT_TRUE(isTransactionStatement("begin  transaction"));
    EXPECT_TRUE(isTransactionStatement("COMMIT"));
    EXPECT_TRUE(isTransactionStatement("ROLLBACK TRANSACTION"));
    EXPECT_FALSE(isTransactionStatement("BEGIN"));
    EXPECT_FALSE(isTransactionStatement("BEGIN TRY"));
    EXPECT_FALSE(isTransactionStatement("COMMITTED"));
}

TEST(TdsStatements, PoolResetAndTransactionCountAreRecognisedExactly) {
    // Only a rollback guarded by @@TRANCOUNT > 0 is recognised, with or without blanks and
    // whatever follows its semicolon.
    EXPECT_TRUE(isConditionalRollback("IF @@TRANCOUNT > 0 ROLLBACK"));
    EXPECT_TRUE(isConditionalRollback("if @@trancount>0 rollback tran; SELECT 1"));
    EXPECT_FALSE(isConditionalRollback("IF @@TRANCOUNT > 1 ROLLBACK"));
    EXPECT_FALSE(isConditionalRollback("IF @@TRANCOUNT > 0 COMMIT"));

    // The count query gives its column's name, empty when it has none, with or without AS; any
    // other expression gives no value.
    EXPECT_EQ(transactionCountQuery("SELECT @@TRANCOUNT"), "");
    EXPECT_EQ(transactionCountQuery("select @@trancount AS Abiertas;"), "Abiertas");
    EXPECT_EQ(transactionCountQuery("SELECT @@TRANCOUNT Abiertas"), "Abiertas");
    EXPECT_FALSE(transactionCountQuery("SELECT @@TRANCOUNT + 1"));
    EXPECT_FALSE(transactionCountQuery("SELECT 1"));
}

TEST(TdsStatements, LanguagesAreNamedAsTheServerNamesThem) {
    // Names match in any case and inside quotes, and English and Spanish names map to the
    // server's; an unknown one gives an empty name.
    EXPECT_EQ(languageNamed("us_english"), "us_english");
    EXPECT_EQ(languageNamed("'English'"), "us_english");
    EXPECT_EQ(languageNamed("SPANISH"), "Spanish");
    EXPECT_EQ(languageNamed("Español"), "Spanish");
    EXPECT_EQ(languageNamed("Deutsch"), "");
}

TEST(TdsStatements, ParametersArePutInOutsideQuotedText) {
    // The first two entries, which have no name, carry the statement and its declarations and put
    // nothing in.
    const std::vector<RpcParameter> parameters = {
        {"", "N'Exec nuvGetPilotos @CD_Centro=@c, @Nombre=@n'"},
        {"", "N'@c int, @n nvarchar(40)'"},
        {"@C", "12"},
        {"@n", "'O''Brien'"},
        {"@c", "99"}, // the first of a name wins
    };
    // Names match in any case, so @C fills @c and the later @c is ignored; '@c' inside quotes
    // stays as written, and text values keep their quotes and doubled apostrophes.
    EXPECT_EQ(withParameters("Exec nuvGetPilotos @CD_Centro=@c, @Nombre=@n, @x='@c'", parameters),
              "Exec nuvGetPilotos @CD_Centro=12, @Nombre='O''Brien', @x='@c'");
    EXPECT_EQ(unquoted("'O''Brien'"), "O'Brien");
}

TEST(TdsStatements, CommentsBecomeBlanksOutsideQuotedTextAndNames) {
    struct Case {
        std::string_view batch;
        std::optional<std::string> without;
    };
    const Case cases[] = {
        {"/* c */ select 1", "  select 1"},
        {"-- c\nselect 1 -- end", " \nselect 1  "},
        {"select /* a /* nested */ still */ 1", "select   1"},
        {"select '/* not */', '--not', [a--b], \"x/*y\" -- c",
         "select '/* not */', '--not', [a--b], \"x/*y\"  "},
        {"select 'it''s /*' /* c */", "select 'it''s /*'  "},
        {"select [a]]--b] /**/", "select [a]]--b]  "},
        {"SET NOCOUNT ON -- why\nExec nuvGetRutas", "SET NOCOUNT ON  \nExec nuvGetRutas"},
        {"select 1 /* open", std::nullopt},
        {"select 1 /* a /* b */", std::nullopt},
        {"select 2 */ 1", "select 2 */ 1"}, // a lone end mark is the database's to refuse
    };
    // Each comment becomes one blank, nested ones included; quotes, brackets and double quotes
    // protect their contents, and an unclosed comment gives no text.
    for (const Case& c : cases)
        EXPECT_EQ(withoutComments(c.batch), c.without) << c.batch;
}

TEST(TdsStatements, OnlyPlainNamesAreTakenIntoACommandText) {
    // A name needs its prefix, must not start with a digit and may not hold a semicolon; a
    // procedure name may have dotted parts, but none of them empty.
    EXPECT_TRUE(isIdentifier("@CD_Centro", "@"));
    EXPECT_FALSE(isIdentifier("@1x", "@"));
    EXPECT_FALSE(isIdentifier("@a;DROP", "@"));
    EXPECT_FALSE(isIdentifier("CD_Centro", "@"));
    EXPECT_TRUE(isProcedureName("BrevaliaOne.dbo.nuvGetRutas"));
    EXPECT_FALSE(isProcedureName("dbo..nuvGetRutas"));
    EXPECT_FALSE(isProcedureName("nuvGetRutas;SELECT 1"));
}

} // namespace
