#include "SuiteDbFixture.h"

#include <algorithm>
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
    void whole(suitedb::Result&& answer) override {
        ++wholeCalls;
        RowSink::whole(std::move(answer));
    }

    suitedb::Result result;
    int columnCalls = 0;
    int wholeCalls = 0;
};

// The rows without the report data's REPORTDATE, the server's clock when the call ran: two runs of
// the same call differ there and nowhere else.
std::vector<std::vector<suitedb::Value>> withoutClock(const suitedb::Result& result) {
    const auto clock = std::find(result.columns.begin(), result.columns.end(), "REPORTDATE");
    std::vector<std::vector<suitedb::Value>> rows = result.rows;
    if (clock != result.columns.end()) {
        for (auto& row : rows) {
            row.erase(row.begin() + (clock - result.columns.begin()));
        }
    }
    return rows;
}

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
    EXPECT_EQ(withoutClock(recorder.result), withoutClock(whole));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RowSinkTest,
    ::testing::Values(
        "SELECT * FROM Facturas",
        "SELECT 'una descripción bastante larga' AS T, NULL AS N, x'00FF' AS B, 1.5 AS R "
        "UNION ALL SELECT 'corta', 7, NULL, '2021-03-05 10:00:00' "
        "UNION ALL SELECT '2021-03-05 10:00:00.250', NULL, x'', -2",
        "Exec nuvGetDespachos @OPCION='E', @IdCD=0",
        "Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2000', @FECHA_FINAL='31-Dec-2099', @OPCION='W'",
        "Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='Compras'",
        "Update Usuarios Set LastLogin=GetDate() Where IdUsuario='nadie'"));

// The lists that can be long (pending invoices, the reports' data) reach the sink row by row as
// they are read; the other answers of procedures are built whole and handed over at the end.
TEST_F(RowSinkTest, LongListsOfProceduresStreamAndOtherAnswersComeWhole) {
    const struct {
        const char* command;
        bool streamed;
    } cases[] = {
        {"Exec nuvGetDespachos @OPCION='E', @IdCD=1", true},
        {"Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2000', @FECHA_FINAL='31-Dec-2099', @OPCION='U'", true},
        {"Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2000', @FECHA_FINAL='31-Dec-2099', @OPCION='29'", true},
        {"Exec nuvGetDespachos @OPCION='C', @IdCD=0", false},
        {"Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='Compras'", false},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        db().execute(c.command, recorder);
        EXPECT_EQ(recorder.wholeCalls, c.streamed ? 0 : 1) << c.command;
        EXPECT_FALSE(recorder.result.rows.empty()) << c.command;
        EXPECT_EQ(withoutClock(recorder.result), withoutClock(run(c.command))) << c.command;
    }
}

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
