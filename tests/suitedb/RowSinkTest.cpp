#include "SuiteDbFixture.h"

#include <gtest/gtest.h>

namespace {

// Keeps what a sink is handed, each row copied as it comes (the reader fills the same vector
// again for the next row).
class Recorder final : public suitedb::RowSink {
public:
    void columns(const std::vector<std::string>& names) override {
        result.columns = names;
        ++columnCalls;
    }
    void row(std::vector<suitedb::Value>& values) override { result.rows.push_back(values); }

    suitedb::Result result;
    int columnCalls = 0;
};

class RowSinkTest : public SuiteDbFixture, public ::testing::WithParamInterface<const char*> {};

// Rows handed over one at a time are the rows of the whole result: same columns, same typed
// values, long and short texts and dates one after another, NULLs, commands without rows.
TEST_P(RowSinkTest, HandsOverTheSameRowsAsTheWholeResult) {
    const std::string command = GetParam();
    const suitedb::Result whole = run(command);
    Recorder recorder;
    db().execute(command, recorder);
    EXPECT_EQ(recorder.columnCalls, 1);
    EXPECT_EQ(recorder.result.columns, whole.columns);
    EXPECT_EQ(recorder.result.rows, whole.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RowSinkTest,
    ::testing::Values(
        "SELECT * FROM Facturas",
        "SELECT 'una descripción bastante larga' AS T, NULL AS N, x'00FF' AS B, 1.5 AS R "
        "UNION ALL SELECT 'corta', 7, NULL, '2021-03-05 10:00:00' "
        "UNION ALL SELECT '2021-03-05 10:00:00.250', NULL, x'', -2",
        "Exec nuvGetDespachos @OPCION='E', @IdCD=0",
        "Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='Compras'",
        "Update Usuarios Set LastLogin=GetDate() Where IdUsuario='nadie'"));

TEST_F(RowSinkTest, RefusedCommandRaisesAndChangesNothing) {
    Recorder recorder;
    EXPECT_THROW(db().execute("UPDATE Usuarios SET Nombre = NULL WHERE IdUsuario = 'demo'", recorder),
                 suitedb::Error);
    EXPECT_EQ(textOf(oneRow("SELECT Nombre FROM Usuarios WHERE IdUsuario = 'demo'")[0]),
              "Usuario de Demostración");
    EXPECT_THROW(db().execute("SELECT * FROM NoExiste", recorder), suitedb::Error);
    EXPECT_TRUE(recorder.result.rows.empty());
}

} // namespace
