/*
 * Tests CommandParser::parse, which splits a command text into a procedure name and named
 * arguments, each with a kind (Text, Number or Null) and its value as a string. Accepted texts are
 * checked argument by argument, in order; refused texts must throw suitedb::Error whose message
 * gives a 1-based character position and a Spanish reason. A last test checks isPlainStatement,
 * which tells SELECT, UPDATE, INSERT and DELETE statements apart from procedure calls and other
 * text.
 */
#include "suitedb/CommandParser.h"

#include "suitedb/SuiteDb.h"

#include <gtest/gtest.h>

using suitedb::Argument;
using suitedb::CommandParser;
using Kind = suitedb::Argument::Kind;

namespace {

// One argument as the parser should return it.
struct Expected {
    std::string name;
    Kind kind;
    std::string value;
};

struct GoodCase {
    std::string text;
    std::string procedure;
    std::vector<Expected> arguments;
};

class ParserAccepts : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParserAccepts, ReadsProcedureAndArguments) {
    const GoodCase& c = GetParam();
    const suitedb::ParsedCall call = CommandParser::parse(c.text);
    EXPECT_EQ(call.procedure, c.procedure);
    // Checking the count first keeps the loop below from indexing past the parsed arguments.
    ASSERT_EQ(call.arguments.size(), c.arguments.size()) << c.text;
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
        EXPECT_EQ(call.arguments[i].name, c.arguments[i].name) << c.text;
        EXPECT_EQ(call.arguments[i].kind, c.arguments[i].kind) << c.text;
        EXPECT_EQ(call.arguments[i].value, c.arguments[i].value) << c.text;
    }
}

// The cases accept Exec, EXEC, EXECUTE or no keyword at all, and drop a dbo or [dbo] prefix.
// Inside quotes a doubled quote becomes one and an N prefix is allowed. NULL in any case gives a
// Null argument with an empty value. A sign may stand apart from its digits ("- 7" gives "-7") and
// "+" is dropped. A trailing semicolon is allowed, and a newline, tab, comma or "@B=3" inside
// quotes stays part of the text.
INSTANTIATE_TEST_SUITE_P(
    CommandTexts, ParserAccepts,
    ::testing::Values(
        GoodCase{"Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'",
                 "nuvGetMenu",
                 {{"Opcion", Kind::Text, "A"}, {"IdModulo", Kind::Text, "ID"}}},
        GoodCase{"nuvGetDespachosCD @Opcion='05'", "nuvGetDespachosCD", {{"Opcion", Kind::Text, "05"}}},
        GoodCase{
            "EXEC nuvGetDespachosCD @OPCION = '01'", "nuvGetDespachosCD", {{"OPCION", Kind::Text, "01"}}},
        GoodCase{"exec nuvX @Nombre='O''Brien', @N=-12.5, @M=.5, @Z=NULL, @E='', @Q=''''",
                 "nuvX",
                 {{"Nombre", Kind::Text, "O'Brien"},
                  {"N", Kind::Number, "-12.5"},
                  {"M", Kind::Number, ".5"},
                  {"Z", Kind::Null, ""},
                  {"E", Kind::Text, ""},
                  {"Q", Kind::Text, "'"}}},
        GoodCase{"Exec nuvGetDespachos @OPCION = 'A'", "nuvGetDespachos", {{"OPCION", Kind::Text, "A"}}},
        GoodCase{"Exec nuvSetDespachos @OPCION='A', @SERIE='FA' , @NUMERO=5",
                 "nuvSetDespachos",
                 {{"OPCION", Kind::Text, "A"}, {"SERIE", Kind::Text, "FA"}, {"NUMERO", Kind::Number, "5"}}},
        GoodCase{"Exec nuvSetRutas @OPCION = 'B' ,@IDRUTA=3,@RUTA='Norte'",
                 "nuvSetRutas",
                 {{"OPCION", Kind::Text, "B"}, {"IDRUTA", Kind::Number, "3"}, {"RUTA", Kind::Text, "Norte"}}},
        GoodCase{"Exec nuvGetDespachosBee @Opcion=1", "nuvGetDespachosBee", {{"Opcion", Kind::Number, "1"}}},
        GoodCase{"  Exec   dbo.nuvX  ", "nuvX", {}},
        GoodCase{"EXECUTE [dbo].[nuvX] @a=N'ñandú', @b=null;",
                 "nuvX",
                 {{"a", Kind::Text, "ñandú"}, {"b", Kind::Null, ""}}},
        GoodCase{
            "Exec nuvX @A='línea 1\nlínea\t2, @B=3'", "nuvX", {{"A", Kind::Text, "línea 1\nlínea\t2, @B=3"}}},
        GoodCase{"Exec nuvX @IdBee=- 7,@IdCarga=+3",
                 "nuvX",
                 {{"IdBee", Kind::Number, "-7"}, {"IdCarga", Kind::Number, "3"}}}));

struct BadCase {
    std::string text;
    std::string message;
};

class ParserRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParserRefuses, NamesThePosition) {
    // The test passes only if parse throws an Error with exactly the expected message; returning
    // normally is a failure.
    try {
        CommandParser::parse(GetParam().text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const suitedb::Error& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

const std::string kAt = "Error de sintaxis en la posición ";

// Positions are 1-based and point at the offending character, or one past the end when text runs
// out. In "Exec" the 4 characters lead to position 5, and in "@A=1.2.3" the second dot is at 17. A
// repeated parameter counts as the same name regardless of case. Text made only of blanks gets a
// message without a position.
INSTANTIATE_TEST_SUITE_P(
    CommandTexts, ParserRefuses,
    ::testing::Values(
        BadCase{"Exec nuvGetMenu @Opcion='A", kAt + "25: falta la comilla de cierre del texto"},
        BadCase{"Exec nuvGetMenu @Opcion 'A'", kAt + "25: se esperaba '='"},
        BadCase{"Exec nuvGetMenu @Opcion='A', @IdModulo='ID' extra",
                kAt + "45: se esperaba ',' o el final del comando"},
        BadCase{"Exec nuvGetMenu @Opcion='A', @opcion='B'",
                kAt + "30: el parámetro '@opcion' se especificó más de una vez"},
        BadCase{"Exec nuvGetMenu @Opcion='A',", kAt + "29: se esperaba '@' y el nombre de un parámetro"},
        BadCase{"Exec nuvGetMenu @='A'", kAt + "18: se esperaba el nombre del parámetro después de '@'"},
        BadCase{"Exec nuvGetMenu @Opcion=",
                kAt + "25: se esperaba un valor (texto entre comillas, número o NULL)"},
        BadCase{"Exec nuvGetMenu @Opcion=abc",
                kAt + "25: se esperaba un valor (texto entre comillas, número o NULL) y se encontró 'abc'"},
        BadCase{"Exec", kAt + "5: se esperaba el nombre del procedimiento"},
        BadCase{"Exec nuvX @A=12abc", kAt + "16: número mal formado"},
        BadCase{"Exec nuvX @A=1.2.3", kAt + "17: número mal formado"},
        BadCase{"Exec nuvX @A=-", kAt + "14: se esperaba un número"},
        BadCase{"Exec nuvX @A=1; Exec nuvY", kAt + "17: solo se admite un comando por texto"},
        BadCase{"Exec nuvX 'A'", kAt + "11: se esperaba '@' y el nombre de un parámetro"},
        // Positions count characters, not bytes.
        BadCase{"Exec nuvX @Nombre='Económica', @B", kAt + "34: se esperaba '='"},
        BadCase{"Exec nuvX @Nombre='Económica', @Otro='sin cierre",
                kAt + "38: falta la comilla de cierre del texto"},
        BadCase{"   ", "El comando está vacío"}));

// Keywords match case-insensitively after leading spaces, and only as whole words: "SelectMenu" is
// not a SELECT, and DROP is not a plain statement.
TEST(CommandParser, TellsPlainStatementsFromCalls) {
    EXPECT_TRUE(CommandParser::isPlainStatement("SELECT * FROM SYSDATA"));
    EXPECT_TRUE(CommandParser::isPlainStatement("  update Usuarios Set LastLogin=GetDate()"));
    EXPECT_TRUE(CommandParser::isPlainStatement("Insert into X values (1)"));
    EXPECT_TRUE(CommandParser::isPlainStatement("DELETE FROM X"));
    EXPECT_FALSE(CommandParser::isPlainStatement("Exec nuvGetMenu @Opcion='A'"));
    EXPECT_FALSE(CommandParser::isPlainStatement("SelectMenu @Opcion='A'"));
    EXPECT_FALSE(CommandParser::isPlainStatement("DROP TABLE Usuarios"));
}

} // namespace
