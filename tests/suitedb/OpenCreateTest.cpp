/*
 * Checks how suitedb::Database opens and creates files: each wrong kind of path gets its own
 * message and is left as it was found, and create leaves behind only a finished database.
 * openError and createError turn a thrown suitedb::Error into its message, or into a sentinel when
 * the call succeeds, so each case compares a single string. Raw SQLite handles write foreign or
 * altered files and inspect created ones from outside the library. filesInFolder lists the test
 * folder, so a test can show that no stray file was left.
 */
#include "SuiteDbFixture.h"
#include "suitedb/Connection.h"
#include "suitedb/Schema.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

class OpenCreate : public SuiteDbFixture {
protected:
    std::string openError(const std::string& path) {
        try {
            suitedb::Database::open(path);
        } catch (const suitedb::Error& failure) {
            return failure.what();
        }
        // This is reached only when open threw nothing; the opened database is discarded at once.
        return "(opened)";
    }
    std::string createError(const std::string& path, int scale = 1) {
        try {
            suitedb::Database::create(path, scale);
        } catch (const suitedb::Error& failure) {
            return failure.what();
        }
        return "(created)";
    }
    void writeFile(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    void sqliteFile(const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        // sqlite3_open creates the file when it is missing, which is how the foreign SQLite files
        // here are made.
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    Texts filesInFolder() {
        Texts names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Sorting makes the comparison with a literal list independent of directory order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OpenCreate, MissingFile) {
    const std::string path = pathOf("no-existe.db");
    EXPECT_EQ(openError(path), "No existe la base de datos '" + path + "'.");
    // A failed open must not create the missing file.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(OpenCreate, FolderInsteadOfFile) {
    EXPECT_EQ(openError(m_folder.string()),
              "'" + m_folder.string() + "' es una carpeta, no una base de datos.");
}

TEST_F(OpenCreate, GarbageFile) {
    const std::string path = pathOf("basura.db");
    std::string garbage;
    // 200 copies of a 29-character phrase make 5,800 bytes of plain text. That is long enough that
    // the file is rejected for its content, not for being short.
    for (int i = 0; i < 200; ++i) {
        garbage += "esto no es una base de datos ";
    }
    writeFile(path, garbage);
    EXPECT_EQ(openError(path), "El archivo '" + path + "' no es una base de datos.");
}

TEST_F(OpenCreate, SqliteFileOfAnotherApplication) {
    const std::string path = pathOf("otra.db");
    sqliteFile(path, "CREATE TABLE Clientes (Id INTEGER PRIMARY KEY)");
    EXPECT_EQ(openError(path),
              "El archivo '" + path +
                  "' no es una base de datos de la suite (una base de datos SQLite de otra aplicación).");
    const std::string empty = pathOf("vacia.db");
    // SQLite treats a zero-byte file as an empty database, so this one is reported as a non-suite
    // database rather than as garbage.
    writeFile(empty, "");
    EXPECT_NE(openError(empty).find("no es una base de datos de la suite"), std::string::npos);
}

TEST_F(OpenCreate, SuiteFileOfANewerSchemaVersion) {
    sqliteFile(m_demoPath, "PRAGMA user_version = 99");
    EXPECT_EQ(openError(m_demoPath), "La base de datos '" + m_demoPath +
                                         "' tiene la versión de esquema 99, más nueva que la " +
                                         std::to_string(suitedb::Schema::kVersion) +
                                         " de este programa: ábrala con una versión más reciente del "
                                         "programa. No se ha modificado.");
}

TEST_F(OpenCreate, CreateRefusesAnExistingPath) {
    const auto before = fs::file_size(m_demoPath);
    EXPECT_EQ(createError(m_demoPath),
              "Ya existe '" + m_demoPath + "'; no se sobrescribe una base de datos existente.");
    // The existing database is refused before anything is written, so its size is unchanged.
    EXPECT_EQ(fs::file_size(m_demoPath), before);
    const std::string text = pathOf("notas.txt");
    writeFile(text, "mis notas");
    // Any existing file is refused, not only databases; the text file's content is still there
    // afterwards.
    EXPECT_NE(createError(text).find("Ya existe"), std::string::npos);
    std::ifstream in(text);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "mis notas");
}

TEST_F(OpenCreate, CreateRefusesBadFolderOrScaleAndLeavesNothing) {
    const std::string nested = pathOf("sin-carpeta/demo.db");
    EXPECT_EQ(createError(nested),
              "No existe la carpeta '" + pathOf("sin-carpeta") + "' para crear la base de datos.");
    EXPECT_EQ(createError(pathOf("cero.db"), 0), "La escala debe ser un número entero mayor que cero.");
    // Neither failed create left a file behind: the folder still holds only demo.db.
    EXPECT_EQ(filesInFolder(), Texts{"demo.db"});
}

TEST_F(OpenCreate, CreateLeavesOnlyTheFinishedFile) {
    const std::string path = pathOf("nueva.db");
    suitedb::Database::create(path, 2);
    EXPECT_EQ(filesInFolder(), (Texts{"demo.db", "nueva.db"}));
    auto db = suitedb::Database::open(path);
    // Scale 2 still gives 3 users.
    EXPECT_EQ(integerOf(db->execute("SELECT COUNT(*) FROM Usuarios").rows[0][0]), 3);
}

// The file is built without a journal and without syncs; what takes the real name is a whole,
// consistent database in write-ahead-log mode, as any other process opens it.
TEST_F(OpenCreate, CreatedFileIsWholeAndKeepsTheWriteAheadLog) {
    const std::string path = pathOf("nueva.db");
    suitedb::Database::create(path, 2);
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto text = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return value;
    };
    EXPECT_EQ(text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(text("PRAGMA foreign_key_check"), "");
    EXPECT_EQ(text("SELECT COUNT(*) > 0 FROM Facturas"), "1");
    sqlite3_close(handle);

    auto db = suitedb::Database::open(path);
    db->execute("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'");
    EXPECT_EQ(integerOf(db->execute("SELECT COUNT(*) FROM Usuarios WHERE LastLogin IS NOT NULL").rows[0][0]),
              1);
    // Once the last connection is closed, only the two database files remain and no -wal or -shm
    // file is left.
    db.reset();
    EXPECT_EQ(filesInFolder(), (Texts{"demo.db", "nueva.db"}));
}

// init writes the rows before the indexes and triggers: the file must end up with the same
// indexes and triggers an empty database gets, every derived column worked out as the triggers
// keep it, and the planner's statistics over every index.
TEST_F(OpenCreate, ABulkLoadedFileHasTheSchemaOfAnEmptyOneAndItsDerivedColumns) {
    const auto objects = [](suitedb::Connection& connection) {
        Texts found;
        for (const auto& row : connection
                                   .query("SELECT type || ' ' || name || ': ' || sql FROM sqlite_master "
                                          "WHERE type IN ('index', 'trigger', 'view') AND sql IS NOT NULL "
                                          "ORDER BY type, name")
                                   .rows) {
            found.push_back(textOf(row[0]));
        }
        return found;
    };
    // An in-memory database built with Schema::build has the indexes, triggers and views an empty
    // database gets. It is the reference the loaded file must match.
    suitedb::Connection empty(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    suitedb::Schema::build(empty);

    const std::string path = pathOf("nueva.db");
    suitedb::Database::create(path, 2);
    suitedb::Connection loaded(path, SQLITE_OPEN_READONLY);
    const Texts expected = objects(empty);
    // Requiring more than 50 objects stops two empty lists from passing the comparison.
    EXPECT_GT(expected.size(), 50U);
    EXPECT_EQ(objects(loaded), expected);

    const auto count = [&](const char* sql) { return integerOf(loaded.query(sql).rows.at(0).at(0)); };
    EXPECT_GT(count("SELECT COUNT(*) FROM Facturas WHERE Pendiente = 1"), 0);
    // Pendiente must be 1 exactly when ReglaPendiente has a row with the invoice's Serie and
    // Numero, and 0 otherwise.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Facturas f WHERE f.Pendiente <> EXISTS "
                    "(SELECT 1 FROM ReglaPendiente r WHERE r.Serie = f.Serie AND r.Numero = f.Numero)"),
              0);
    EXPECT_GT(count("SELECT COUNT(*) FROM Facturas WHERE Peso > 0"), 0);
    // Peso must equal the sum of Cantidad times PesoNeto over the invoice's detail lines, rounded
    // to 3 places. An invoice without lines must have 0.0.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Facturas f WHERE f.Peso <> (SELECT ROUND(COALESCE(SUM(d.Cantidad * "
              "p.PesoNeto), 0.0), 3) FROM FacturasDetalle d JOIN Presentaciones p ON p.IdPresentacion = "
              "d.IdPresentacion WHERE d.Serie = f.Serie AND d.Numero = f.Numero)"),
        0);
    // One sqlite_stat1 row for each of these three indexes shows the statistics cover the indexes
    // built after the rows were loaded.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx IN ('Facturas_PendientesSerie', "
                    "'Facturas_PendientesCliente', 'DespachosDetalle_Factura')"),
              3);
}

} // namespace
