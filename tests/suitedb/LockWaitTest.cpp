// Another process holding the write lock: reads go on at once, writes give up after a bounded
// wait with the busy message, and nothing is half-written.

#include "SuiteDbFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using suitedb::Value;

const std::string Busy = "Tiempo de espera agotado: la base de datos está ocupada por otro proceso; "
                         "inténtelo de nuevo en unos segundos.";

// A second connection to the same file that holds an exclusive write transaction, as
// "sqlite3 FILE 'BEGIN EXCLUSIVE; ...'" kept open would.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db,
                               "BEGIN EXCLUSIVE; UPDATE Pilotos SET NOMBRE = 'RETENIDO'; "
                               "DELETE FROM Favoritos;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    ~LockHolder() { release(); }
    void release() {
        if (m_db != nullptr) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

private:
    sqlite3* m_db = nullptr;
};

class LockWait : public SuiteDbFixture {
protected:
    std::string error(const std::string& text) {
        try {
            run(text);
        } catch (const suitedb::Error& failure) {
            return failure.what();
        }
        return "(no error)";
    }
    std::int64_t count(const std::string& sql) { return integerOf(oneRow(sql)[0]); }

    // Adds a favourite the demo user does not have yet: a menu option.
    std::string addFavourite() {
        const std::string table =
            textOf(oneRow("SELECT MIN(IdTabla) FROM Menu WHERE Tipo = 'O' AND IdTabla "
                          "NOT IN (SELECT IdTabla FROM Favoritos WHERE IdUsuario = 'demo')")[0]);
        return "Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=" + table;
    }
};

TEST_F(LockWait, ReadsPassAWriterAndSeeWhatWasCommitted) {
    db().setTimeout(1);
    const std::int64_t favourites = count("SELECT COUNT(*) FROM Favoritos");
    const LockHolder holder(m_demoPath);
    struct Read {
        std::string text;
        std::string column;
        std::string expected;
    };
    const std::vector<Read> reads = {
        {"Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1'", "ERROR", "1"},
        {"Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo'", "Error", ""},
        {"SELECT COUNT(*) AS N FROM Pilotos WHERE NOMBRE = 'RETENIDO'", "N", "0"},
        {"SELECT COUNT(*) AS N FROM Favoritos", "N", std::to_string(favourites)},
    };
    for (const Read& read : reads) {
        const suitedb::Result result = run(read.text);
        ASSERT_EQ(result.rows.size(), 1u) << read.text;
        EXPECT_EQ(columnOf(result, read.column), std::vector<std::string>{read.expected}) << read.text;
    }
    EXPECT_FALSE(run("Exec nuvGetPilotos @Opcion='A'").rows.empty());
}

TEST_F(LockWait, WritesGiveUpWithTheBusyMessageAndWriteNothing) {
    db().setTimeout(1);
    const std::string favourite = addFavourite();
    const std::int64_t before = count("SELECT COUNT(*) FROM Favoritos WHERE IdUsuario = 'demo'");
    {
        const LockHolder holder(m_demoPath);
        EXPECT_EQ(error(favourite), Busy);
        EXPECT_EQ(error("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'"), Busy);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Favoritos WHERE IdUsuario = 'demo'"), before);
    // Once the lock is gone the same call goes through, and only once.
    run(favourite);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Favoritos WHERE IdUsuario = 'demo'"), before + 1);
}

TEST_F(LockWait, AWriteWithoutALimitStillGivesUp) {
    db().setTimeout(0);
    const LockHolder holder(m_demoPath);
    EXPECT_EQ(error(addFavourite()), Busy);
}

TEST_F(LockWait, ACallThatReadsThenWritesStartsOverAndWritesOnce) {
    // The route save first looks for a route of the same name, then inserts.
    const std::int64_t routes = count("SELECT COUNT(*) FROM Rutas");
    const suitedb::Result saved =
        run("Exec nuvSetRutas @Opcion='A', @RUTA='RUTA DE PRUEBA', @IDUSUARIO='demo'");
    EXPECT_EQ(columnOf(saved, "ERROR"), std::vector<std::string>{"0"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Rutas"), routes + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Rutas WHERE Ruta = 'RUTA DE PRUEBA'"), 1);
}

// The tool as a support person would run it beside a process that holds the lock.
TEST_F(LockWait, ToolReadsAtOnceAndAWriteFailsWithTheBusyMessage) {
    const LockHolder holder(m_demoPath);
    const auto tool = [&](const std::string& text, std::string* out, std::string* err) {
        const ToolRun run = runDespachosDb({"exec", m_demoPath, text}, 1);
        *out = run.out;
        *err = run.err;
        return run.exitCode;
    };
    std::string out;
    std::string err;
    EXPECT_EQ(tool("Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1'", &out, &err), 0) << err;
    EXPECT_EQ(out, "ERROR\n1\n");
    EXPECT_EQ(tool(addFavourite(), &out, &err), 1);
    EXPECT_EQ(err, Busy + "\n");
    EXPECT_EQ(out, "");
}

// A runaway statement is stopped by the tool's time limit with a clear error.
TEST_F(LockWait, ToolStopsARunawayStatement) {
    const ToolRun run =
        runDespachosDb({"exec", m_demoPath,
                        "SELECT (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                        "SELECT COUNT(*) FROM c)"},
                       1);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Tiempo de espera agotado\n");
}

} // namespace
