// The gateway on the embedded demo database: one small procedure call the way a window makes
// it (open, run, read, close), and reading a large result.

#include "BenchSupport.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "suitedb/SuiteDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace despachos;

namespace {

// Must equal the upper bound of the recursive count in addLargeTable; ReadHundredThousandRows
// compares each read's row count with it and skips on a mismatch.
constexpr int LargeRows = 100000;

// Creates the demo database in its own temporary folder, adds BenchRows and points the
// process-wide run context at it. ok stays false if creation throws, and is false if the table
// fill fails, so every benchmark then skips.
struct Fixture {
    QTemporaryDir dir;
    bool ok = false;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("demo.sqlite"));
        try {
            suitedb::Database::create(QFile::encodeName(path).toStdString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot create the demo database: %s\n", e.what());
            // On a failed create, the run context is left untouched.
            return;
        }
        ok = addLargeTable(path);
        // The connection text names the file created above in dir.
        runContext().ProgramFolder = dir.path();
        runContext().MainConnectionString = connectionTextFor(QStringLiteral("sqlite:demo.sqlite"));
        runContext().UserCode = QStringLiteral("demo");
    }

    // BenchRows: 100,000 rows of an integer, a text, a real, a date and a nullable text.
    static bool addLargeTable(const QString& path) {
        sqlite3* handle = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &handle) != SQLITE_OK)
            return false;
        // The recursive CTE counts i from 1 to 100000, one row each. For i = 3: Monto 3.75, Fecha
        // 2021-01-04 00:00:00, Notas NULL (every third row). For i = 4: Notas 'Factura pendiente
        // 4'.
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
        char* error = nullptr;
        // sqlite3_exec runs both statements in turn. On failure it fills error with a message that
        // sqlite3_free releases, and sqlite3_free also accepts null.
        const bool done = sqlite3_exec(handle, script, nullptr, nullptr, &error) == SQLITE_OK;
        if (!done)
            std::fprintf(stderr, "cannot fill BenchRows: %s\n", error ? error : "?");
        sqlite3_free(error);
        sqlite3_close(handle);
        return done;
    }
};

Fixture& fixture() {
    // A function-local static is built on the first call, once per process, before either timed
    // loop starts, so building the database is never timed.
    static Fixture f;
    return f;
}

void SmallProcedureCall(benchmark::State& state) {
    if (!fixture().ok) {
        state.SkipWithError("no demo database");
        return;
    }
    const QString text = QStringLiteral("Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1', @Especial=''");
    for (auto _ : state) {
        // Each round opens and closes the connection, so the connection setup is timed with the
        // call.
        db().OpenDb(QString(), 0);
        RowSet rows = db().RunQuery(text);
        int flag = 0;
        // An empty result leaves flag at 0, which skips the benchmark like a wrong answer.
        if (!rows.eof())
            flag = rows.value(QStringLiteral("ERROR")).toInt();
        rows.close();
        db().CloseDb();
        benchmark::DoNotOptimize(flag);
        if (flag != 1) {
            state.SkipWithError("demo lacks DM1");
            break;
        }
    }
}
BENCHMARK(SmallProcedureCall)->Unit(benchmark::kMicrosecond);

// Reads every column of every row, so each value is converted and not only the rows stepped over.
void ReadHundredThousandRows(benchmark::State& state) {
    if (!fixture().ok) {
        state.SkipWithError("no demo database");
        return;
    }
    const QStringList columns = {QStringLiteral("Id"), QStringLiteral("Cliente"), QStringLiteral("Monto"),
                                 QStringLiteral("Fecha"), QStringLiteral("Notas")};
    for (auto _ : state) {
        db().OpenDb(QString(), 0);
        RowSet rows = db().RunQuery(QStringLiteral("SELECT * FROM BenchRows"));
        qsizetype count = 0;
        qsizetype textLength = 0;
        while (!rows.eof()) {
            for (const QString& column : columns) {
                const QVariant value = rows.value(column);
                // Only values of QString type add to textLength, which is kept so that the
                // conversions are not dropped.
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
    // Peak memory is taken once, after all rounds.
    state.counters["peak_RSS_MB"] = despachos::bench::peakMemoryMB();
}
BENCHMARK(ReadHundredThousandRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return despachos::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
