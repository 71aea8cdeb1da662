// A suite database of an older schema version is brought forward when it is opened: it ends with
// exactly what a new database has, its rows kept; one that cannot be brought forward, or is newer
// than the program, is refused and left as it was.

#include "SuiteDbFixture.h"
#include "suitedb/Connection.h"
#include "suitedb/Schema.h"
#include "suitedb/SchemaSteps.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// What the assignment window's list reads of one customer's pending invoices.
constexpr const char* kPendingList =
    "EXPLAIN QUERY PLAN SELECT Serie, Numero, Fecha, FechaEntrega, DireccionEntrega, TipoPago, IdRuta, Peso "
    "FROM Facturas WHERE IdCliente = 'C00003' AND Pendiente = 1";

// The file straight through SQLite, as another tool sees it.
class RawFile {
public:
    explicit RawFile(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK); }
    ~RawFile() { sqlite3_close(m_db); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // Every row's columns joined by " | ".
    Texts rows(const std::string& sql) {
        Texts texts;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                row += (i > 0 ? " | " : "") +
                       std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
            texts.push_back(row);
        }
        sqlite3_finalize(statement);
        return texts;
    }
    std::string one(const std::string& sql) {
        const Texts all = rows(sql);
        return all.empty() ? std::string() : all.front();
    }
    // Tables, views, indexes and triggers exactly as sqlite_master keeps them.
    Texts master() {
        return rows("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                    "ESCAPE '\\' ORDER BY type, name");
    }
    // The number of rows of every table.
    Texts counts() {
        Texts texts;
        for (const std::string& table :
             rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            texts.push_back(table + " " + one("SELECT COUNT(*) FROM \"" + table + "\""));
        }
        return texts;
    }

private:
    sqlite3* m_db = nullptr;
};

bool mentions(const Texts& plan, const std::string& text) {
    return std::any_of(plan.begin(), plan.end(),
                       [&](const std::string& step) { return step.find(text) != std::string::npos; });
}

class SchemaUpgrade : public SuiteDbFixture {
protected:
    void SetUp() override {
        SuiteDbFixture::SetUp();
        m_newPath = pathOf("nueva.db");
        fs::copy_file(m_demoPath, m_newPath);
        makeReleaseBefore(m_demoPath);
    }
    std::string openError() {
        try {
            suitedb::Database::open(m_demoPath);
        } catch (const suitedb::Error& failure) {
            return failure.what();
        }
        return "(opened)";
    }

    std::string m_newPath; // a new database of this version
};

TEST_F(SchemaUpgrade, ADatabaseOfTheReleaseBeforeEndsLikeANewOneWithItsRows) {
    RawFile before(m_demoPath);
    // Practice data of the user's own, which a new database lacks.
    before.exec("UPDATE Clientes SET TNombre = 'Cliente de prácticas' WHERE IdCliente = 'C00003'");
    const Texts counts = before.counts();
    ASSERT_NE(before.master(), RawFile(m_newPath).master());
    EXPECT_FALSE(mentions(before.rows(kPendingList), "COVERING INDEX Facturas_PendientesCliente"));

    EXPECT_EQ(textOf(oneRow("SELECT TNombre FROM Clientes WHERE IdCliente = 'C00003'")[0]),
              "Cliente de prácticas");

    RawFile after(m_demoPath);
    EXPECT_EQ(after.master(), RawFile(m_newPath).master());
    EXPECT_EQ(after.one("PRAGMA user_version"), std::to_string(suitedb::Schema::kVersion));
    EXPECT_EQ(after.one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(after.counts(), counts);
    EXPECT_TRUE(mentions(after.rows(kPendingList), "COVERING INDEX Facturas_PendientesCliente"));
    // The planner knows the new indexes as it knows those of a new database.
    EXPECT_EQ(after.one("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx LIKE 'Facturas_Pendientes%'"), "3");
}

TEST_F(SchemaUpgrade, AnOpenDatabaseOfThisVersionIsNotTouched) {
    suitedb::Database::open(m_newPath);
    const std::string bytes = fileContent(m_newPath);
    suitedb::Database::open(m_newPath)->execute("SELECT COUNT(*) FROM Facturas");
    EXPECT_EQ(fileContent(m_newPath), bytes);
}

TEST_F(SchemaUpgrade, AFileThatCannotBeBroughtForwardIsRefusedAndLeftAsItWas) {
    const std::string path = m_demoPath;
    const int version = suitedb::Schema::kVersion;
    const struct {
        const char* what;
        const char* change; // applied to the database of the release before
        std::string refusal;
    } cases[] = {
        {"newer than the program", "PRAGMA user_version = 99",
         "La base de datos '" + path + "' tiene la versión de esquema 99, más nueva que la " +
             std::to_string(version) +
             " de este programa: ábrala con una versión más reciente del programa. No se ha modificado."},
        {"older than any step", "PRAGMA user_version = 1",
         "La base de datos '" + path + "' tiene la versión de esquema 1, anterior a la " +
             std::to_string(suitedb::SchemaSteps::kOldest) +
             ", la más antigua que este programa sabe poner al día. No se ha modificado."},
        // Steps that do not end with what a new database has are undone whole: the indexes they
        // rebuilt are the old ones again.
        {"a trigger missing", "DROP TRIGGER Rutas_Ancho_Ruta_I",
         "No se pudo poner al día la base de datos '" + path + "' de la versión de esquema 2 a la " +
             std::to_string(version) +
             ": al terminar no tiene lo mismo que una base de datos nueva (desencadenador "
             "Rutas_Ancho_Ruta_I). "
             "No se ha modificado."},
        {"a table of its own", "CREATE TABLE Notas (Texto TEXT)",
         "No se pudo poner al día la base de datos '" + path + "' de la versión de esquema 2 a la " +
             std::to_string(version) +
             ": al terminar no tiene lo mismo que una base de datos nueva (tabla Notas). No se ha "
             "modificado."},
    };
    const std::string releaseBefore = pathOf("anterior.db");
    fs::copy_file(m_demoPath, releaseBefore);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first: copy_file's overwrite_existing of GCC 12 on Windows takes any two files
        // for the same one (no inode numbers there) and refuses.
        fs::remove(m_demoPath);
        fs::copy_file(releaseBefore, m_demoPath);
        RawFile(m_demoPath).exec(c.change);
        const Texts master = RawFile(m_demoPath).master();
        const std::string stamped = RawFile(m_demoPath).one("PRAGMA user_version");
        const std::string bytes = fileContent(m_demoPath);
        EXPECT_EQ(openError(), c.refusal);
        EXPECT_EQ(fileContent(m_demoPath), bytes);
        EXPECT_EQ(RawFile(m_demoPath).master(), master);
        EXPECT_EQ(RawFile(m_demoPath).one("PRAGMA user_version"), stamped);
    }
}

// Another program writing to the file holds it: the steps wait for it as long as any write does,
// then give up without a change; once it is free the next opening brings the file forward.
TEST_F(SchemaUpgrade, AFileHeldByAnotherWriterIsBroughtForwardOnceItIsFree) {
    RawFile writer(m_demoPath);
    writer.exec("BEGIN IMMEDIATE");
    const std::string refusal = openError();
    EXPECT_EQ(refusal, "No se pudo poner al día la base de datos '" + m_demoPath +
                           "' de la versión de esquema 2 a la " + std::to_string(suitedb::Schema::kVersion) +
                           ": Tiempo de espera agotado: la base de datos está ocupada por otro proceso; "
                           "inténtelo de nuevo en unos segundos. No se ha modificado.");
    writer.exec("COMMIT");
    EXPECT_EQ(writer.one("PRAGMA user_version"), "2");
    EXPECT_EQ(openError(), "(opened)");
    EXPECT_EQ(writer.one("PRAGMA user_version"), std::to_string(suitedb::Schema::kVersion));
}

// A new database's tables, views, indexes and triggers as they stood when the version was last
// raised (FNV-1a of Schema::layout). Changing any of them without a new version and its step
// leaves the files of the version before as they were, and fails here.
TEST(SchemaVersion, TheSchemaDoesNotChangeWithoutANewVersion) {
    suitedb::Connection fresh(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    suitedb::Schema::build(fresh);
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::string& object : suitedb::Schema::layout(fresh)) {
        for (const char c : object + "\n") {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
    }
    EXPECT_EQ(suitedb::Schema::kVersion, 3);
    EXPECT_EQ(hash, 0x262d148fe3f2e923ULL)
        << "the schema changed: raise Schema::kVersion, add the step that brings a "
           "file of the version before to it (SchemaSteps.cpp) and write the new "
           "value here: "
        << std::hex << hash;
}

} // namespace
