#include "SuiteDbFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

int userVersion(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
}

void setUserVersion(const std::string& path, int version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

class DespachosDbTool : public SuiteDbFixture {
protected:
    static ToolRun tool(const std::vector<std::string>& arguments) { return runDespachosDb(arguments); }
    ToolRun exec(const std::string& text) { return tool({"exec", m_created, text}); }

    void SetUp() override {
        SuiteDbFixture::SetUp();
        m_created = pathOf("creada.db");
        const ToolRun init = tool({"init", m_created, "--scale", "1"});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        // A successful init prints nothing on stdout.
        EXPECT_EQ(init.out, "");
    }

    std::string m_created;
};

TEST_F(DespachosDbTool, LoginPrintsHeaderAndRow) {
    const ToolRun ok =
        exec("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='Compras'");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // Output is a tab-separated header line, then one line per row. The empty first field is the
    // Error column, which is empty on success.
    EXPECT_EQ(ok.out, "Error\tUsuario\tResetPassword\n\tUsuario de Demostración\t0\n");
    EXPECT_EQ(ok.err, "");

    const ToolRun wrong =
        exec("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='mala', @Modulo='Compras'");
    EXPECT_EQ(wrong.exitCode, 0);
    // A failed login still exits 0, because the failure comes back as a row. The NULL Usuario
    // prints as \N.
    EXPECT_EQ(wrong.out, "Error\tUsuario\tResetPassword\nContraseña incorrecta\t\\N\t0\n");
}

TEST_F(DespachosDbTool, FailingCommandsAndFiles) {
    // The quote after @Opcion= only closes at the quote before demo. That makes the d of demo the
    // 46th character, counted from 1, and the point where a comma or the end was expected.
    const ToolRun malformed = exec("Exec nuvGetUsuarios @Opcion='03, @IdUsuario='demo'");
    EXPECT_EQ(malformed.exitCode, 1);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(malformed.err, "Error de sintaxis en la posición 46: se esperaba ',' o el final del comando\n");

    const std::string missing = pathOf("no-existe.db");
    const ToolRun notThere = tool({"exec", missing, "SELECT 1"});
    EXPECT_EQ(notThere.exitCode, 2);
    EXPECT_EQ(notThere.err, "No existe la base de datos '" + missing + "'.\n");

    const ToolRun again = tool({"init", m_created});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("Ya existe"), std::string::npos);
}

// The tool opens a database as every program does: one of the release before is brought forward,
// one newer than the program refused as it is.
TEST_F(DespachosDbTool, BringsAnOlderDatabaseForwardAndRefusesANewerOne) {
    makeReleaseBefore(m_created);
    const ToolRun older = exec("SELECT COUNT(*) AS n FROM Usuarios");
    EXPECT_EQ(older.exitCode, 0) << older.err;
    EXPECT_EQ(older.out, "n\n3\n");
    EXPECT_EQ(userVersion(m_created), 3);

    setUserVersion(m_created, 99);
    const ToolRun refused = exec("SELECT 1");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              "La base de datos '" + m_created +
                  "' tiene la versión de esquema 99, más nueva que la 3 de este programa: ábrala "
                  "con una versión más reciente del programa. No se ha modificado.\n");
    // The refused file still says 99, so the tool wrote nothing before refusing it.
    EXPECT_EQ(userVersion(m_created), 99);
}

TEST_F(DespachosDbTool, BadUsageExits64) {
    // The cases are: no command, exec without its text, init without a path, a zero scale, --scale
    // without a value, and an unknown command.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"exec", m_created},
                                                      {"init"},
                                                      {"init", pathOf("x.db"), "--scale", "0"},
                                                      {"init", pathOf("x.db"), "--scale"},
                                                      {"borrar", m_created}}) {
        const ToolRun outcome = tool(arguments);
        EXPECT_EQ(outcome.exitCode, 64);
        EXPECT_NE(outcome.err.find("despachos-db init RUTA"), std::string::npos);
        EXPECT_NE(outcome.err.find("64"), std::string::npos);
    }
    // Neither bad init created x.db.
    EXPECT_FALSE(std::filesystem::exists(pathOf("x.db")));
}

TEST_F(DespachosDbTool, EscapesFieldsAndPrintsNothingWithoutResultSet) {
    const ToolRun values =
        exec("SELECT 'a' || char(9) || 'b' AS T, NULL AS N, 'c\\d' AS B, 'l1' || char(10) || 'l2' AS L, "
             "1.5 AS R, 2.0 AS R2, 0.1 AS R3, -7 AS I, x'0A1B' AS X, '2021-03-05 10:00:00' AS D, '' AS E");
    EXPECT_EQ(values.exitCode, 0) << values.err;
    // A tab prints as \t, a backslash is doubled, a newline prints as \n and NULL as \N. Reals
    // print without a trailing .0 (2.0 becomes 2), blobs print as 0x followed by upper-case hex,
    // and an empty string gives an empty field.
    EXPECT_EQ(values.out, "T\tN\tB\tL\tR\tR2\tR3\tI\tX\tD\tE\n"
                          "a\\tb\t\\N\tc\\\\d\tl1\\nl2\t1.5\t2\t0.1\t-7\t0x0A1B\t2021-03-05 10:00:00\t\n");

    const ToolRun stamp = exec("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'");
    EXPECT_EQ(stamp.exitCode, 0) << stamp.err;
    // A statement without a result set prints nothing, not even a header. The following count
    // shows the update still took effect.
    EXPECT_EQ(stamp.out, "");
    const ToolRun check = exec("SELECT COUNT(*) AS N FROM Usuarios WHERE LastLogin IS NOT NULL");
    EXPECT_EQ(check.out, "N\n1\n");
}

} // namespace
