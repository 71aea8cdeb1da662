// The printed documents on a load-test database (despachos-db init --scale 40: about 12,000
// invoices pending dispatch and 42,000 delivered on a route):
// - the delivery status report "3.- PENDIENTES DE DESPACHO" read, laid out and written as PDF;
// - the time from the button to the preview on screen with its first page painted, over the
//   last month (a new preview window each time, the first opening in the process given apart);
// - the delivery times report exported as a spreadsheet;
// - the status layout over 100,000 rows fed directly, with the size of its page model;
// - the preview's whole run of the status layout over rows made as they are read, short and long,
//   with the pages and rows it holds at the end and the process's peak memory (run one size per
//   process, --benchmark_filter=BM_StatusPreviewRun/100000, for a peak of its own).
// DESPACHOS_BENCH_DB names an existing suite database (a copy of a scale 100 one, say) to use
// instead of building one.

#include "BenchSupport.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "documents/arRep_FacturasRecogen2.h"
#include "documents/arRep_TiemposEntrega.h"
#include "printing/ReportRenderer.h"
#include "printing/ReportXlsExport.h"
#include "suitedb/SuiteDb.h"
#include "widgets/ReportPageView.h"
#include "widgets/ReportPreview.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace despachos;

namespace {

constexpr int Scale = 40;
const QDate From(2000, 1, 1);
const QDate To(2099, 12, 31);

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The load-test database, created once for the whole program.
bool prepareDatabase() {
    static bool ready = false;
    if (ready)
        return true;
    if (!folder().isValid())
        return false;
    QString path = folder().filePath(QStringLiteral("scale.sqlite"));
    if (const char* given = std::getenv("DESPACHOS_BENCH_DB"); given != nullptr && *given != '\0') {
        path = QDir(QString::fromLocal8Bit(given)).absolutePath();
    } else {
        try {
            suitedb::Database::create(QFile::encodeName(path).toStdString(), Scale);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot create the database: %s\n", e.what());
            return false;
        }
    }
    bench::UseDatabase(path);
    ready = true;
    return true;
}

QString pendingDispatch() {
    return arRep_FacturasRecogen2::Types().at(2);
}

// The columns of the status layout's rows, and its row `i` of a made-up month.
QStringList statusColumns() {
    return {"NUMERO", "FECHA",        "IDCLIENTE",       "TNOMBRE", "TNIT",
            "RECIBE", "FECHA_RECIBE", "USUARIO_ENTREGA", "NOTAS",   "REPORTDATE"};
}

QVariantList statusRow(int i) {
    return {QStringLiteral("FZ-%1").arg(100000 + i),
            QStringLiteral("2024-03-%1 09:04:00.000").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
            QStringLiteral("C%1").arg(i % 997, 5, 10, QLatin1Char('0')),
            QStringLiteral("CLIENTE DE PRUEBA NUMERO %1, S.A.").arg(i % 997),
            QStringLiteral("%1-K").arg(1000000 + i % 997),
            QStringLiteral("PERSONA QUE RECIBE %1").arg(i % 50),
            QStringLiteral("2024-03-15 14:%1:09.000").arg(i % 60, 2, 10, QLatin1Char('0')),
            QStringLiteral("demo"),
            i % 4 == 0 ? QStringLiteral("RETIRA CON VEHICULO PROPIO") : QString(),
            QStringLiteral("2024-03-20 08:05:09.000")};
}

void BM_StatusReportPdf(benchmark::State& state) {
    if (!prepareDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        auto report = arRep_FacturasRecogen2::Prepare(pendingDispatch(), From, To);
        report->run();
        rows = report->rowsDone();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        ReportRenderer::writePdf(report->document(), &buffer, report->title(), &error);
        bytes = buffer.size();
        pages = report->document().pageCount();
    }
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(bytes) / (1024 * 1024);
}
BENCHMARK(BM_StatusReportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The data call alone, as the report reads it: the part of the first page's wait that belongs to
// the database.
void BM_StatusReportRows(benchmark::State& state) {
    if (!prepareDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    const QString command = arRep_FacturasRecogen2::DataCall(QStringLiteral("U"), From, To);
    qsizetype rows = 0;
    for (auto _ : state) {
        ConnectionOptions options;
        options.connectionString = runContext().MainConnectionString;
        QString error;
        std::unique_ptr<DbConnection> connection = openConnection(options, QStringLiteral("report"), &error);
        RowSet result = connection->execute(command, &error);
        rows = result.rows().size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StatusReportRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The application of this program: it notes when a paint of the watched widget has finished.
class PaintWatch : public QApplication {
public:
    using QApplication::QApplication;

    static void watch(const QObject* widget) {
        s_watched = widget;
        s_paintedAt = -1;
        s_clock.start();
    }
    // Nanoseconds from watch() to the end of the first paint since, -1 while there was none.
    static qint64 paintedAt() { return s_paintedAt; }

    bool notify(QObject* receiver, QEvent* event) override {
        const bool isPaint = event->type() == QEvent::Paint;
        const bool done = QApplication::notify(receiver, event);
        if (isPaint && receiver == s_watched && s_paintedAt < 0)
            s_paintedAt = s_clock.nsecsElapsed();
        return done;
    }

private:
    static inline const QObject* s_watched = nullptr;
    static inline qint64 s_paintedAt = -1;
    static inline QElapsedTimer s_clock;
};

// What the user waits for between "Imprimir" and the first page on screen: the layout prepared,
// the preview window made and shown, the rows read, the first page laid out and painted. The
// rest of the run is stopped (untimed) before the next round.
void BM_StatusReportFirstPage(benchmark::State& state) {
    if (!prepareDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    const QDate today = QDate::currentDate();
    bool first = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto preview = std::make_unique<ReportPreview>(arRep_FacturasRecogen2::Prepare(
            arRep_FacturasRecogen2::Types().at(0), today.addMonths(-1), today));
        PaintWatch::watch(preview->findChild<ReportPageView*>());
        const qint64 before = clock.nsecsElapsed();
        preview->resize(1000, 760);
        preview->show();
        if (!preview->start()) {
            state.SkipWithError("the rows could not be read");
            break;
        }
        while (PaintWatch::paintedAt() < 0 && clock.elapsed() < 30000)
            QApplication::processEvents();
        const double seconds = double(before + PaintWatch::paintedAt()) / 1e9;
        state.SetIterationTime(seconds);
        if (first)
            state.counters["first_ms"] = seconds * 1000;
        first = false;
        preview->cancelRun();
        preview.reset();
        QApplication::processEvents();
    }
    // The preview reads its rows as it lays them out: their count is the whole run's.
    auto whole =
        arRep_FacturasRecogen2::Prepare(arRep_FacturasRecogen2::Types().at(0), today.addMonths(-1), today);
    whole->run();
    state.counters["rows"] = whole->rowsDone();
}
BENCHMARK(BM_StatusReportFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

void BM_TimesReportXls(benchmark::State& state) {
    if (!prepareDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        auto report = arRep_TiemposEntrega::Prepare(From, To);
        report->setExportForm();
        report->run();
        rows = report->rowsDone();
        const QByteArray file = ReportXlsExport::toSheet(report->document()).toBytes();
        bytes = file.size();
    }
    state.counters["rows"] = rows;
    state.counters["xls_MB"] = double(bytes) / (1024 * 1024);
}
BENCHMARK(BM_TimesReportXls)->Unit(benchmark::kMillisecond)->Iterations(3);

// The status layout's rows made one at a time as they are read, as a database's cursor hands them
// over: nothing holds them but the report.
class MadeRows final : public RowSource {
public:
    explicit MadeRows(int count) : m_count(count) {}
    bool fetch(QVariantList* row, QString*) override {
        if (m_next == m_count)
            return false;
        *row = statusRow(m_next++);
        return true;
    }

private:
    int m_count;
    int m_next = 0;
};

// The preview's whole run, from its start to its last page, on screen (offscreen).
void BM_StatusPreviewRun(benchmark::State& state) {
    const int count = int(state.range(0));
    int pages = 0;
    int pagesHeld = 0;
    int rowsHeld = 0;
    for (auto _ : state) {
        auto report = std::make_unique<arRep_FacturasRecogen2>();
        report->setRowSource(statusColumns(), [count] { return std::make_shared<MadeRows>(count); });
        auto preview = std::make_unique<ReportPreview>(std::move(report));
        preview->resize(1000, 760);
        preview->show();
        if (!preview->start()) {
            state.SkipWithError("the run did not start");
            break;
        }
        while (preview->isRunning()) {
            rowsHeld = std::max(rowsHeld, preview->report().rowsHeld());
            QApplication::processEvents();
        }
        preview->lastPage();
        QApplication::processEvents();
        pages = preview->pageCount();
        pagesHeld = preview->report().document().heldPages();
    }
    state.counters["pages"] = pages;
    state.counters["pages_held"] = pagesHeld;
    state.counters["most_rows_held"] = rowsHeld;
    state.counters["peak_RSS_MB"] = despachos::bench::peakMemoryMB();
}
BENCHMARK(BM_StatusPreviewRun)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The status layout over rows given directly: how the page model grows with the rows.
void BM_StatusLayoutRows(benchmark::State& state) {
    const int count = int(state.range(0));
    QList<QVariantList> data;
    data.reserve(count);
    for (int i = 0; i < count; ++i)
        data.append(statusRow(i));
    qsizetype model = 0;
    int pages = 0;
    for (auto _ : state) {
        arRep_FacturasRecogen2 report;
        report.setRows(statusColumns(), data);
        report.run();
        model = report.document().memoryUse();
        pages = report.document().pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["page_model_MB"] = double(model) / (1024 * 1024);
    state.counters["bytes_per_row"] = double(model) / count;
    state.counters["peak_RSS_MB"] = despachos::bench::peakMemoryMB();
}
BENCHMARK(BM_StatusLayoutRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return despachos::bench::runBenchmarks<PaintWatch>(argc, argv);
}
