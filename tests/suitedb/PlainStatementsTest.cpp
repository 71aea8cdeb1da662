/*
 * Runs single commands against the fixture's demo database and checks the results: column names,
 * typed values and the error messages. error turns a thrown suitedb::Error into its message, or
 * into "(no error)" when the command succeeds. users counts the rows in Usuarios, to show that a
 * failed command changed nothing. A raw SQLite connection plays another process when a test needs
 * the database locked.
 */
#include "SuiteDbFixture.h"
#include "suitedb/DateText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using suitedb::Value;
using Texts = std::vector<std::string>;

namespace {

class PlainStatements : public SuiteDbFixture {
protected:
    std::string error(const std::string& text) {
        try {
            run(text);
        } catch (const suitedb::Error& failure) {
            return failure.what();
        }
        return "(no error)";
    }
    std::int64_t users() { return integerOf(run("SELECT COUNT(*) FROM Usuarios").rows[0][0]); }
};

TEST_F(PlainStatements, CompanyRow) {
    const suitedb::Result result = run("SELECT * FROM SYSDATA");
    EXPECT_EQ(result.columns, (Texts{"NOMCORP", "DIRECCION", "TELEFONOS", "NIT", "LOGO_INDEX", "LOGO",
                                     "IdCliente", "IDVER"}));
    ASSERT_EQ(result.rows.size(), 1u);
    const auto& row = result.rows[0];
    EXPECT_EQ(row[0], Value{"Distribuidora La Económica, S.A."});
    // LOGO_INDEX comes back as an integer. LOGO and IdCliente are NULL, which appears as an empty
    // Value.
    EXPECT_EQ(row[4], Value{std::int64_t{1}});
    EXPECT_EQ(row[5], Value{});
    EXPECT_EQ(row[6], Value{});
    EXPECT_EQ(row[7], Value{"1.0.0.250"});
    EXPECT_EQ(oneRow("SELECT IDVER FROM SYSDATA")[0], Value{"1.0.0.250"});
}

TEST_F(PlainStatements, ServerClockIsADateTime) {
    const suitedb::Result result = run("SELECT GETDATE() AS FECHA");
    EXPECT_EQ(result.columns, Texts{"FECHA"});
    ASSERT_EQ(result.rows.size(), 1u);
    const auto* now = std::get_if<suitedb::DateTime>(&result.rows[0][0]);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(suitedb::DateText::isDateTime(now->iso));
    // 23 characters fit "YYYY-MM-DD HH:MM:SS.mmm": 10 for the date, 1 for the space, 8 for the
    // time and 4 for the dot and milliseconds.
    EXPECT_EQ(now->iso.size(), 23u);
}

TEST_F(PlainStatements, LastLoginStamp) {
    const suitedb::Result result = run("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'");
    EXPECT_TRUE(result.columns.empty());
    EXPECT_TRUE(result.rows.empty());
    const auto row = oneRow("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'demo'");
    EXPECT_TRUE(std::holds_alternative<suitedb::DateTime>(row[0]));
    // The Where clause limits the stamp to demo, so operador's LastLogin stays NULL.
    EXPECT_EQ(oneRow("SELECT LastLogin FROM Usuarios WHERE IdUsuario = 'operador'")[0], Value{});
}

TEST_F(PlainStatements, ReceiptSeriesQuery) {
    const suitedb::Result result = run("SELECT CODIGO, CODIGO + '-' + DESCRIPCION AS DESCRIPCION FROM "
                                       "SISTEMA_NUV.DBO.CXC_TRANSACCIONES WHERE TIPO2='R' ORDER BY CODIGO");
    EXPECT_EQ(result.columns, (Texts{"CODIGO", "DESCRIPCION"}));
    // The three-part table name is accepted, and + between text columns concatenates them, as the
    // DESCRIPCION values show.
    EXPECT_EQ(columnOf(result, "CODIGO"), (Texts{"RC1", "RC2", "RR1"}));
    EXPECT_EQ(columnOf(result, "DESCRIPCION"),
              (Texts{"RC1-Recibos de Caja Central", "RC2-Recibos de Caja Zona Norte",
                     "RR1-Recibos de Cobro en Ruta"}));
}

TEST_F(PlainStatements, Parameters) {
    const suitedb::Result result =
        run("SELECT Parametro, Valor FROM Parametros WHERE Parametro = 'beetrack_url'");
    EXPECT_EQ(result.columns, (Texts{"Parametro", "Valor"}));
    ASSERT_EQ(result.rows.size(), 1u);
    // The lower-case 'beetrack_url' finds the row stored as 'BEETRACK_URL', so this comparison
    // ignores case.
    EXPECT_EQ(result.rows[0][0], Value{"BEETRACK_URL"});
    EXPECT_FALSE(textOf(result.rows[0][1]).empty());
}

TEST_F(PlainStatements, ValuesComeBackTyped) {
    const auto row = oneRow("SELECT 1 AS I, 1.5 AS R, 'x' AS T, NULL AS N, x'CAFE' AS B, "
                            "'2021-03-05 10:00:00' AS D, '2021-03-05 10:00:00.5' AS F, '2021-03-05' AS S, "
                            "' 2021-03-05 10:00:00' AS W");
    EXPECT_EQ(row[0], Value{std::int64_t{1}});
    EXPECT_EQ(row[1], Value{1.5});
    EXPECT_EQ(row[2], Value{"x"});
    EXPECT_EQ(row[3], Value{});
    EXPECT_EQ(row[4], (Value{suitedb::Blob{{0xCA, 0xFE}}}));
    EXPECT_EQ(row[5], Value{suitedb::DateTime{"2021-03-05 10:00:00"}});
    EXPECT_EQ(row[6], Value{suitedb::DateTime{"2021-03-05 10:00:00.5"}});
    // A full date and time, with or without a fraction, becomes a DateTime. A date alone, or a
    // date and time with a leading space, stays text.
    EXPECT_EQ(row[7], Value{"2021-03-05"});
    EXPECT_EQ(row[8], Value{" 2021-03-05 10:00:00"});
    // A text column keeps date-like text as text; a DATETIME column gives a DateTime.
    run("UPDATE SYSDATA SET NIT = '2021-03-05 10:00:00'");
    EXPECT_EQ(oneRow("SELECT NIT FROM SYSDATA")[0], Value{"2021-03-05 10:00:00"});
}

TEST_F(PlainStatements, OnlyOneStatementRuns) {
    // The whole command is refused, whether the extra statement is a read or a write.
    EXPECT_EQ(error("SELECT 1; DELETE FROM Usuarios"), "Solo se admite una instrucción por comando");
    EXPECT_EQ(error("DELETE FROM Favoritos; DELETE FROM Usuarios"),
              "Solo se admite una instrucción por comando");
    // Usuarios still has 3 rows, so the DELETE after the semicolon never ran.
    EXPECT_EQ(users(), 3);
    // A trailing semicolon, spaces and a comment do not count as a second statement.
    EXPECT_EQ(oneRow("SELECT 2;  -- fin")[0], Value{std::int64_t{2}});
}

TEST_F(PlainStatements, FailuresNameTheProblemAndChangeNothing) {
    EXPECT_EQ(error("SELECT * FROM NoExiste"), "El nombre de objeto 'NoExiste' no es válido.");
    EXPECT_EQ(error("SELECT Color FROM Usuarios"), "El nombre de columna 'Color' no es válido.");
    EXPECT_NE(error("UPDATE Usuarios SET Activo = 5").find("regla de integridad"), std::string::npos);
    // The sum is still 3, so the refused update changed no user's Activo.
    EXPECT_EQ(integerOf(oneRow("SELECT SUM(Activo) FROM Usuarios")[0]), 3);
    // SQLite's own message is passed through after a fixed prefix.
    EXPECT_EQ(error("SELECT FROM"), "Error de la base de datos: near \"FROM\": syntax error");
}

TEST_F(PlainStatements, ForeignKeysAndWriteAheadLogAreOn) {
    EXPECT_EQ(oneRow("SELECT foreign_keys FROM pragma_foreign_keys")[0], Value{std::int64_t{1}});
    EXPECT_EQ(oneRow("SELECT journal_mode FROM pragma_journal_mode")[0], Value{"wal"});
    EXPECT_NE(
        error("INSERT INTO Favoritos (IdUsuario, IdTabla) VALUES ('nadie', 1)").find("regla de integridad"),
        std::string::npos);
}

TEST_F(PlainStatements, LongCommandIsAbandonedAfterTheTimeOut) {
    db().setTimeout(1);
    // The recursive query has no end of its own, so only the time limit stops it.
    EXPECT_EQ(error("SELECT (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) "
                    "FROM c)"),
              "Tiempo de espera agotado");
    // Counting users afterwards shows the connection still runs commands once the limit has
    // stopped one.
    EXPECT_EQ(users(), 3);
}

TEST_F(PlainStatements, LockedDatabaseTimesOut) {
    db().setTimeout(1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_demoPath.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock on the other connection, so the update can only wait
    // and then time out.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string message = error("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'");
    // rfind at position 0 only checks that the message starts with the timeout text.
    EXPECT_EQ(message.rfind("Tiempo de espera agotado", 0), 0u) << message;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // After the other connection rolls back and closes, the same update goes through.
    run("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'");
}

} // namespace
