/*
 * Gives each test its own temporary folder holding a copy of one demo suite database, which is
 * built once per program run. It also offers helpers that open and query that copy, run the
 * despachos-db tool as a child process and read values out of results. SetUp makes the folder and
 * copies the template into it. db() opens the copy on first use, and TearDown closes it before
 * deleting the folder.
 */
#include "SuiteDbFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <fstream>
#include <random>
#include <sqlite3.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Draws random suffixes until create_directory actually makes a new folder. It returns false for a
// name that already exists, so two callers never share one, and any other error throws out of the
// loop.
fs::path uniqueFolder(const std::string& prefix) {
    std::random_device device;
    for (;;) {
        const fs::path candidate = fs::temp_directory_path() / (prefix + std::to_string(device()));
        if (fs::create_directory(candidate)) {
            return candidate;
        }
    }
}

// Built on first use, removed when the test program ends.
struct DemoTemplate {
    // Declared before file, so the folder exists when file is built from it and when the
    // constructor creates the database there.
    fs::path folder = uniqueFolder("suitedb-template-");
    std::string file = (folder / "demo.db").string();
    DemoTemplate() { suitedb::Database::create(file); }
    ~DemoTemplate() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const std::string& demoTemplate() {
    // A function-local static: the database is created on the first call only, and the struct's
    // destructor deletes its folder at program exit.
    static const DemoTemplate demo;
    return demo.file;
}

} // namespace

ToolRun runDespachosDb(const std::vector<std::string>& arguments, int timeoutSeconds) {
    QStringList list;
    for (const std::string& argument : arguments)
        list.append(QString::fromStdString(argument));
    QProcess process;
    if (timeoutSeconds > 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESPACHOS_DB_TIMEOUT"), QString::number(timeoutSeconds));
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(DESPACHOS_DB_EXE), list);
    ToolRun run;
    // Waits at most 120 s, then kills the child and marks the test failed; whatever the child
    // wrote is still read and returned.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "despachos-db did not end: " << process.errorString().toStdString();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

void SuiteDbFixture::SetUp() {
    m_folder = uniqueFolder("suitedb-test-");
    m_demoPath = pathOf("demo.db");
    fs::copy_file(demoTemplate(), m_demoPath);
}

void SuiteDbFixture::TearDown() {
    // The database is closed first, so its file is no longer open when the folder is removed.
    m_db.reset();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

std::string SuiteDbFixture::pathOf(const std::string& name) const {
    return (m_folder / name).string();
}

suitedb::Database& SuiteDbFixture::db() {
    if (!m_db) {
        m_db = suitedb::Database::open(m_demoPath);
    }
    return *m_db;
}

suitedb::Result SuiteDbFixture::run(const std::string& text) {
    return db().execute(text);
}

std::vector<suitedb::Value> SuiteDbFixture::oneRow(const std::string& text) {
    suitedb::Result result = run(text);
    EXPECT_EQ(result.rows.size(), 1u) << text;
    if (result.rows.empty()) {
        // With no rows, gives one default Value per column, so a test indexing the row fails on
        // its expectation instead of reading out of range. With several rows, the first is
        // returned after the failure.
        return std::vector<suitedb::Value>(result.columns.size());
    }
    return result.rows.front();
}

void makeReleaseBefore(const std::string& path) {
    static constexpr const char* kReleaseBefore = R"sql(
DROP INDEX Facturas_PendientesCliente;
DROP INDEX Facturas_PendientesSerie;
CREATE INDEX Facturas_PendientesCliente ON Facturas (IdCliente, Pendiente, Fecha, FechaEntrega, DireccionEntrega,
                                                     TipoPago, IdRuta) WHERE Pendiente = 1;
CREATE INDEX Facturas_PendientesSerie ON Facturas (Serie, Pendiente, IdCliente, Fecha, FechaEntrega,
                                                   DireccionEntrega, TipoPago, IdRuta) WHERE Pendiente = 1;
ANALYZE Facturas;
PRAGMA user_version = 2;
)sql";
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from this void function on failure, so the script is not run.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, kReleaseBefore, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string textOf(const suitedb::Value& value) {
    return suitedb::toText(value);
}

std::int64_t integerOf(const suitedb::Value& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return *integer;
    }
    ADD_FAILURE() << "not an integer: " << suitedb::toText(value);
    return -1;
}

std::vector<std::string> columnOf(const suitedb::Result& result, const std::string& name) {
    std::size_t index = 0;
    while (index < result.columns.size() && result.columns[index] != name) {
        ++index;
    }
    // The first column whose name matches exactly is used; when none matches, the test fails and
    // an empty list is returned.
    if (index == result.columns.size()) {
        ADD_FAILURE() << "no column " << name;
        return {};
    }
    std::vector<std::string> texts;
    for (const auto& row : result.rows) {
        texts.push_back(suitedb::toText(row[index]));
    }
    return texts;
}
