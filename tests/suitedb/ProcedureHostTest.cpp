/*
 * Runs procedure calls through two registries and checks both what they refuse and what they
 * return. The standard registry is fed bad calls and must raise a suitedb::Error with an exact
 * Spanish message. A registry built in the fixture adds test options of zzPrueba on the demo file.
 * Those options check the typed parameter accessors and their fallbacks, that quoted and bare
 * option values behave alike, and that any exception from a handler undoes every write that
 * handler made, even after the file is reopened. The last tests cover case-insensitive lookup of
 * procedure names and the mistakes add and option refuse while a registry is being built.
 */
#include "SuiteDbFixture.h"
#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/SuiteDatabase.h"

#include <gtest/gtest.h>
#include <stdexcept>

using suitedb::ParamType;
using suitedb::ProcedureCall;
using suitedb::Result;
using suitedb::Value;

namespace {

// Procedures of the standard registry refuse what they do not know.
struct Refusal {
    // The whole command as the user would type it.
    std::string text;
    // The exact text of error.what(); a message that differs only in punctuation still fails.
    std::string message;
};

class ProcedureRefusals : public SuiteDbFixture, public ::testing::WithParamInterface<Refusal> {};

// A command that raises no error fails the test with its text, and an exception that is not a
// suitedb::Error escapes and fails it too.
TEST_P(ProcedureRefusals, NameWhatIsWrong) {
    try {
        run(GetParam().text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const suitedb::Error& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// The case 'DROP TABLE Usuarios' is read as a procedure call, so the refusal is a syntax error at
// position 6, the 'T' of TABLE, where a parameter was expected. nuvPermisos declares no @Opcion,
// so passing one is refused like any unknown parameter.
INSTANTIATE_TEST_SUITE_P(
    Calls, ProcedureRefusals,
    ::testing::Values(
        Refusal{"Exec nuvNoExiste @Opcion='A'", "No se encontró el procedimiento almacenado 'nuvNoExiste'."},
        Refusal{"DROP TABLE Usuarios",
                "Error de sintaxis en la posición 6: se esperaba '@' y el nombre de un parámetro"},
        Refusal{"Exec nuvGetMenu @Opcion='Z', @IdModulo='ID'",
                "La opción 'Z' no existe en el procedimiento nuvGetMenu."},
        Refusal{"Exec nuvGetMenu @Opcion='A', @IdModulo='ID', @Color='rojo'",
                "'@Color' no es un parámetro del procedimiento nuvGetMenu."},
        Refusal{"Exec nuvGetMenu @Opcion='A'",
                "El procedimiento nuvGetMenu esperaba el parámetro '@IdModulo', que no se ha proporcionado."},
        Refusal{"Exec nuvGetMenu @IdModulo='ID'",
                "El procedimiento nuvGetMenu esperaba el parámetro '@Opcion', que no se ha proporcionado."},
        Refusal{"Exec nuvSetMenu @Opcion='B', @IdTabla='abc'",
                "El valor 'abc' del parámetro '@IdTabla' del procedimiento nuvSetMenu no es un número"},
        Refusal{
            "Exec nuvSetMenu @Opcion='B', @IdTabla=2.5",
            "El valor '2.5' del parámetro '@IdTabla' del procedimiento nuvSetMenu no es un número entero"},
        Refusal{"Exec nuvPermisos @Opcion='A', @USUARIO='demo', @IDMENU='DC0'",
                "'@Opcion' no es un parámetro del procedimiento nuvPermisos."}));

// A registry of test procedures on the demo file: typed accessors, option forms, rollback.
class CustomProcedures : public SuiteDbFixture {
protected:
    // The base SetUp runs first because m_demoPath comes from it. Only option "1" names Texto as
    // required; every other option requires nothing, so its missing parameters fall back or are
    // read as absent.
    void SetUp() override {
        SuiteDbFixture::SetUp();
        m_registry
            .add("zzPrueba", {{"Texto"},
                              {"Entero", ParamType::Integer},
                              {"Real", ParamType::Decimal},
                              {"Fecha", ParamType::Date}})
            .option("1", {"Texto"},
                    [](ProcedureCall& call) {
                        // integer and decimal take their second argument when the parameter is not
                        // given, as with 7 and 0.25. The last column is 1 when Fecha is absent,
                        // NULL or '' (see QuotedAndBareOptionAreAlikeAndFallbacksApply) and 0 when
                        // a date is given.
                        return suitedb::singleRow(
                            {"Texto", "Entero", "Real", "Fecha", "SinFecha"},
                            {call.text("Texto"), call.integer("Entero", 7), call.decimal("Real", 0.25),
                             call.optionalDate("Fecha") ? Value{*call.optionalDate("Fecha")} : Value{},
                             Value{call.isNull("Fecha") ? std::int64_t{1} : std::int64_t{0}}});
                    })
            .option("W", {},
                    [](ProcedureCall& call) -> Result {
                        // Option W makes two writes in different tables before it raises a
                        // suitedb::Error, and expectUntouched checks both of them.
                        call.run("INSERT INTO Parametros (Parametro, Valor) VALUES ('PRUEBA', ?)",
                                 {call.text("Texto")});
                        call.run("UPDATE SYSDATA SET NOMCORP = 'Otra'");
                        throw suitedb::Error("Regla de prueba violada");
                    })
            .option("X", {},
                    [](ProcedureCall& call) -> Result {
                        call.run("INSERT INTO Parametros (Parametro, Valor) VALUES ('PRUEBA', 'x')");
                        // This exception is not a suitedb::Error, and the caller sees it as "Error
                        // interno de la base de datos: " followed by its message.
                        throw std::runtime_error("fallo inesperado");
                    })
            .option("D", {},
                    [](ProcedureCall& call) -> Result {
                        call.run("INSERT INTO Parametros (Parametro, Valor) VALUES ('PRUEBA', 'x')");
                        // The demo file already has a MONEDA row, so this insert breaks the key
                        // after the PRUEBA insert has succeeded.
                        call.run("INSERT INTO Parametros (Parametro, Valor) VALUES ('MONEDA', 'x')");
                        return {};
                    })
            .option("U", {},
                    [](ProcedureCall& call) -> Result {
                        call.run("INSERT INTO Parametros (Parametro, Valor) VALUES ('PRUEBA', ?)",
                                 {call.text("Texto")});
                        return {};
                    })
            .option("Q", {}, [](ProcedureCall& call) {
                // Reading a parameter the procedure never declared is refused even with a fallback
                // given.
                return suitedb::singleRow({"X"}, {call.text("NoDeclarado", "")});
            });
        // The test commands run on this second connection to the demo file, so they are resolved
        // through m_registry.
        m_custom = suitedb::SuiteDatabase::open(m_demoPath, m_registry);
    }
    void TearDown() override {
        // The custom connection is closed first, so the file is no longer held when the fixture's
        // own teardown runs.
        m_custom.reset();
        SuiteDbFixture::TearDown();
    }

    // The message of a suitedb::Error, or "(no error)" when the command succeeds; any other
    // exception propagates.
    std::string error(const std::string& text) {
        try {
            m_custom->execute(text);
        } catch (const suitedb::Error& failure) {
            return failure.what();
        }
        return "(no error)";
    }

    // Checks the three things options W, X and D write: no PRUEBA row, the original NOMCORP, and
    // MONEDA still 'Q'.
    void expectUntouched() {
        EXPECT_EQ(
            integerOf(
                m_custom->execute("SELECT COUNT(*) FROM Parametros WHERE Parametro = 'PRUEBA'").rows[0][0]),
            0);
        EXPECT_EQ(textOf(m_custom->execute("SELECT NOMCORP FROM SYSDATA").rows[0][0]),
                  "Distribuidora La Económica, S.A.");
        EXPECT_EQ(
            textOf(m_custom->execute("SELECT Valor FROM Parametros WHERE Parametro = 'MONEDA'").rows[0][0]),
            "Q");
    }

    // Declared before m_custom, so it is destroyed after it.
    suitedb::ProcedureRegistry m_registry;
    std::unique_ptr<suitedb::SuiteDatabase> m_custom;
};

// The doubled quote becomes a single one, the quoted '42' is read as the integer 42, and
// '05-Mar-2021' comes back as the text "2021-03-05".
TEST_F(CustomProcedures, TypedAccessorsReadEachForm) {
    const Result result = m_custom->execute(
        "Exec zzPrueba @Opcion=1, @Texto='O''Brien', @Entero='42', @Real=-1.5, @Fecha='05-Mar-2021'");
    ASSERT_EQ(result.rows.size(), 1u);
    const auto& row = result.rows[0];
    EXPECT_EQ(row[0], Value{"O'Brien"});
    EXPECT_EQ(row[1], Value{std::int64_t{42}});
    EXPECT_EQ(row[2], Value{-1.5});
    EXPECT_EQ(row[3], Value{"2021-03-05"});
    EXPECT_EQ(row[4], Value{std::int64_t{0}});
}

// A bare 12 given for a text parameter reads as "12". Names of procedures and parameters match in
// any case, and an absent, NULL or empty Fecha all read as no date.
TEST_F(CustomProcedures, QuotedAndBareOptionAreAlikeAndFallbacksApply) {
    for (const char* text :
         {"Exec zzPrueba @Opcion='1', @Texto=12", "zzprueba @OPCION=1, @texto=12, @Fecha=NULL",
          "Exec zzPrueba @Opcion='1', @Texto=12, @Fecha=''"}) {
        const Result result = m_custom->execute(text);
        ASSERT_EQ(result.rows.size(), 1u) << text;
        EXPECT_EQ(result.rows[0][0], Value{"12"}) << text;
        EXPECT_EQ(result.rows[0][1], Value{std::int64_t{7}}) << text;
        EXPECT_EQ(result.rows[0][2], Value{0.25}) << text;
        EXPECT_EQ(result.rows[0][3], Value{}) << text;
        EXPECT_EQ(result.rows[0][4], Value{std::int64_t{1}}) << text;
    }
}

// Each bad value is refused before the handler runs. 31-Feb does not exist, a decimal comma is not
// a number, and Texto is refused as NULL because it is declared without a type.
TEST_F(CustomProcedures, RefusesBadValuesBeforeRunning) {
    EXPECT_EQ(
        error("Exec zzPrueba @Opcion=1, @Texto='a', @Fecha='31-Feb-2021'"),
        "El valor '31-Feb-2021' del parámetro '@Fecha' del procedimiento zzPrueba no es una fecha válida "
        "(dd-MMM-yyyy)");
    EXPECT_EQ(error("Exec zzPrueba @Opcion=1, @Texto='a', @Real='1,5'"),
              "El valor '1,5' del parámetro '@Real' del procedimiento zzPrueba no es un número");
    EXPECT_EQ(error("Exec zzPrueba @Opcion=1, @Texto=NULL"),
              "El parámetro '@Texto' del procedimiento zzPrueba no admite NULL.");
    EXPECT_EQ(error("Exec zzPrueba @Opcion='Q'"),
              "Error interno: el procedimiento zzPrueba no declara el parámetro '@NoDeclarado'.");
}

// Each failure is checked right after it happens, so a later failure cannot hide writes that an
// earlier one left behind.
TEST_F(CustomProcedures, AnErrorUndoesEverythingTheHandlerWrote) {
    EXPECT_EQ(error("Exec zzPrueba @Opcion='W', @Texto='uno'"), "Regla de prueba violada");
    expectUntouched();
    EXPECT_EQ(error("Exec zzPrueba @Opcion='X'"), "Error interno de la base de datos: fallo inesperado");
    expectUntouched();
    // The second insert breaks the key after the first one succeeded.
    EXPECT_NE(error("Exec zzPrueba @Opcion='D'").find("regla de integridad"), std::string::npos);
    expectUntouched();
    // A file opened anew sees the same: nothing reached the disk.
    m_custom.reset();
    // Reopening proves the rollback also reached the file and was not only held by the open
    // connection.
    m_custom = suitedb::SuiteDatabase::open(m_demoPath, m_registry);
    expectUntouched();
    // And the connection is usable: the next command commits.
    m_custom->execute("Exec zzPrueba @Opcion='U', @Texto='dos'");
    EXPECT_EQ(textOf(m_custom->execute("SELECT Valor FROM Parametros WHERE Parametro = 'PRUEBA'").rows[0][0]),
              "dos");
}

} // namespace

namespace {

// The mixed-case names must be found, and an unknown name gives nullptr rather than an exception.
TEST(ProcedureRegistry, StandardProceduresAreFoundInAnyCase) {
    const auto& registry = suitedb::ProcedureRegistry::standard();
    for (const char* name : {"nuvGetUsuarios", "NUVSETUSUARIOS", "nuvpermisos", "nuvGetMenu", "nuvSetMenu"}) {
        EXPECT_NE(registry.find(name), nullptr) << name;
    }
    EXPECT_EQ(registry.find("nuvGetNada"), nullptr);
}

TEST(ProcedureRegistry, RegistrationMistakesAreCaughtAtOnce) {
    suitedb::ProcedureRegistry registry;
    auto handler = [](ProcedureCall&) { return Result{}; };
    auto& procedure = registry.add("zzDoble", {{"Uno"}}).option("A", {"Uno"}, handler);
    // Option names match in any case, so "a" repeats "A".
    EXPECT_THROW(procedure.option("a", {}, handler), suitedb::Error);
    // An option may only require parameters the procedure declares.
    EXPECT_THROW(procedure.option("B", {"Dos"}, handler), suitedb::Error);
    // Procedure names also match in any case, so a second zzDoble is refused.
    EXPECT_THROW(registry.add("ZZDOBLE", {}), suitedb::Error);
}

} // namespace
