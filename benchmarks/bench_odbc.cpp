// 100,000 rows read through the gateway on both roads to the database: the embedded backend
// in-process, and Qt's ODBC driver over unixODBC and FreeTDS to the SQL Server protocol test
// server on the same database file (loopback). Also one small procedure call on each road.

#include "BenchSupport.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "suitedb/SuiteDb.h"
#include "tds/TdsServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace despachos;

namespace {

// Must equal the upper bound of the recursive count in addLargeTable; both benchmarks of
// ReadHundredThousandRows compare their count with it.
constexpr int LargeRows = 100000;

// Holds the database file and a protocol test server serving it. Members are destroyed in reverse
// order, so the server goes before dir removes the folder that holds its file. ok turns true only
// after every step has succeeded.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<tds::TdsServer> server;
    bool ok = false;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("demo.sqlite"));
        try {
            suitedb::Database::create(QFile::encodeName(path).toStdString());
            // If the fill fails, no server is made and ok stays false.
            if (!addLargeTable(path))
                return;
            server = std::make_unique<tds::TdsServer>(QFile::encodeName(path).toStdString());
            // Port 0 asks for any free port; use() reads back the one given through port().
            server->listen("127.0.0.1", 0);
            server->start();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot set up: %s\n", e.what());
            return;
        }
        // The run context is set only on success; its connection string is left to use().
        runContext().ProgramFolder = dir.path();
        runContext().UserCode = QStringLiteral("demo");
        ok = true;
    }

    // BenchRows: 100,000 rows of an integer, a text, a real, a date and a nullable text.
    static bool addLargeTable(const QString& path) {
        sqlite3* handle = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &handle) != SQLITE_OK)
            return false;
        const char* script = R"sql(
            CREATE TABLE BenchRows (Id INTEGER PRIMARY KEY, Cliente TEXT NOT NULL, Monto REAL NOT NULL,
                                    Fecha DATETIME NOT NULL, Notas TEXT);
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
            INSERT INTO BenchRows
            SELECT i, 'Cliente ' || i, i * 1.25,
                   strftime('%Y-%m-%d %H:%M:%S', '2021-01-01', '+' || (i % 365) || ' days'),
                   CASE WHEN i % 3 = 0 THEN NULL ELSE 'Factura pendiente ' || i END
            FROM n;
        )sql";
        // The recursive CTE gives i = 3 Monto 3.75, Fecha 2021-01-04 and Notas NULL (every third
        // row).
        char* error = nullptr;
        const bool done = sqlite3_exec(handle, script, nullptr, nullptr, &error) == SQLITE_OK;
        if (!done)
            std::fprintf(stderr, "cannot fill BenchRows: %s\n", error ? error : "?");
        sqlite3_free(error);
        sqlite3_close(handle);
        return done;
    }

    void use(bool odbc) const {
        runContext().MainConnectionString = connectionTextFor(
            odbc ? QStringLiteral("127.0.0.1,%1").arg(server->port()) : QStringLiteral("sqlite:demo.sqlite"));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// state.range(0): 0 embedded, 1 ODBC and the test server.
void ReadHundredThousandRows(benchmark::State& state) {
    if (!fixture().ok) {
        state.SkipWithError("no database");
        return;
    }
    // The road is chosen before the loop, so every round uses the same connection text.
    fixture().use(state.range(0) == 1);
    const QStringList columns = {QStringLiteral("Id"), QStringLiteral("Cliente"), QStringLiteral("Monto"),
                                 QStringLiteral("Fecha"), QStringLiteral("Notas")};
    for (auto _ : state) {
        // A new connection each round, so the connection setup is timed on each road.
        db().OpenDb(QString(), 0);
        RowSet rows = db().RunQuery(QStringLiteral("SELECT * FROM BenchRows"));
        qsizetype count = 0;
        qsizetype textLength = 0;
        while (!rows.eof()) {
            for (const QString& column : columns) {
                const QVariant value = rows.value(column);
                if (value.typeId() == QMetaType::QString)
                    textLength += value.toString().size();
            }
            ++count;
            rows.moveNext();
        }
        rows.close();
        db().CloseDb();
        benchmark::DoNotOptimize(textLength);
        if (count != LargeRows) {
            state.SkipWithError("wrong row count");
            break;
        }
    }
    // The label tells the two registered runs apart in the output.
    state.SetLabel(state.range(0) == 1 ? "odbc" : "embedded");
}
BENCHMARK(ReadHundredThousandRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void SmallProcedureCall(benchmark::State& state) {
    if (!fixture().ok) {
        state.SkipWithError("no database");
        return;
    }
    fixture().use(state.range(0) == 1);
    const QString text = QStringLiteral("Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1', @Especial=''");
    for (auto _ : state) {
        db().OpenDb(QString(), 0);
        RowSet rows = db().RunQuery(text);
        // An empty result gives 0 and skips.
        const int flag = rows.eof() ? 0 : rows.value(QStringLiteral("ERROR")).toInt();
        rows.close();
        db().CloseDb();
        if (flag != 1) {
            state.SkipWithError("demo lacks DM1");
            break;
        }
    }
    state.SetLabel(state.range(0) == 1 ? "odbc" : "embedded");
}
BENCHMARK(SmallProcedureCall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return despachos::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
