// The report engine on a typical list document (landscape, nine columns under a shaded band
// that alternates per row, headings on every page, "PAGINA:" n "DE:" m), rows fed directly:
// - the time until the first page can be seen: the 10,000 rows read from a database file through
//   the report's own connection, the first page laid out and painted at screen size;
// - laying out 10,000 rows and writing them as PDF;
// - laying out 100,000 rows, with the page model's size.

#include "BenchSupport.h"
#include "core/DbGateway.h"
#include "printing/Report.h"
#include "printing/ReportRenderer.h"
#include "suitedb/SuiteDb.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace despachos;

namespace {

class ListReport : public Report {
public:
    ListReport() {
        setOrientation(QPageLayout::Landscape);
        setMargins(720);
        // The print width is read only after the orientation and margins are set. It then places
        // the shaded band, both rule lines, the last column's width and the footer controls
        // measured from the right edge.
        const int width = printWidth();

        reportHeader().setHeight(1600);
        reportHeader().addPicture("LogCorp", {0, 0, 1440, 1440});
        reportHeader()
            .addLabel("NomCorp", "DISTRIBUIDORA DE EJEMPLO, S.A.", {1600, 0, 8000, 360})
            .setPointSize(14);
        reportHeader()
            .addLabel("lReporte", "REPORTE DE FACTURAS DE RECOGEN", {1600, 400, 8000, 300})
            .setBold();
        reportHeader().addLabel("lRangos", "DE:  01-Jan-2024  A:  31-Dec-2024", {1600, 720, 8000, 260});

        struct Column {
            const char* heading;
            const char* field;
            int left;
            int width;
            const char* format;
        };
        // Lefts leave a 50-unit gap after each column: NUMERO spans 0 to 900, so FECHA starts at
        // 950. NOTAS takes whatever remains, width - 12100, so it stretches with the landscape
        // print width.
        const Column columns[] = {
            {"NUMERO", "NUMERO", 0, 900, ""},
            {"FECHA", "FECHA", 950, 1100, "dd-mmm-yyyy"},
            {"CODIGO", "IDCLIENTE", 2100, 900, ""},
            {"CLIENTE", "TNOMBRE", 3050, 3200, ""},
            {"NIT", "TNIT", 6300, 1000, ""},
            {"RECIBE", "RECIBE", 7350, 1800, ""},
            {"FECHA RECIBE", "FECHA_RECIBE", 9200, 1900, "dd-MMM-yyyy HH:MM AMPM"},
            {"ENTREGA", "USUARIO_ENTREGA", 11150, 900, ""},
            {"NOTAS", "NOTAS", 12100, width - 12100, ""},
        };
        pageHeader().setHeight(320);
        detail().setHeight(240);
        // The band is added to the detail before any field. It spans the full print width and is
        // the control that onBeforeDetail recolours for each row.
        detail().addShape("shBack", {0, 0, width, 240}, QColor(0xE0E0E0));
        // Each column gives a bold heading named "h" plus its field, repeated in every page
        // header, and an 8-point detail field bound to the same field name with its optional
        // format.
        for (const Column& column : columns) {
            pageHeader()
                .addLabel(QStringLiteral("h") + column.field, column.heading,
                          {column.left, 0, column.width, 260})
                .setBold();
            detail()
                .addField(column.field, column.field, {column.left, 0, column.width, 240},
                          QString::fromLatin1(column.format))
                .setPointSize(8);
        }
        pageHeader().addLine("lnEncabezado", 0, 300, width, 300);

        pageFooter().setHeight(300);
        pageFooter().addField("REPORTDATE", "REPORTDATE", {0, 0, 2800, 240}, "dd-MMM-yyyy   HH:MM:SS");
        pageFooter().addLabel("lUsuario", "demo", {3000, 0, 1200, 240});
        // The page-number group is laid out from the right edge: "PAGINA:" at width - 2600, the
        // number at width - 1800, "DE:" at width - 1250 and the page count at width - 800, ending
        // exactly at width.
        pageFooter().addLabel("lPagina", "PAGINA:", {width - 2600, 0, 800, 240});
        pageFooter().addPageNumber("nPagina", {width - 1800, 0, 500, 240});
        pageFooter().addLabel("lDe", "DE:", {width - 1250, 0, 400, 240});
        pageFooter().addPageCount("nPaginas", {width - 800, 0, 800, 240});

        reportFooter().setHeight(100);
        reportFooter().addLine("lnFin", 0, 50, width, 50);
    }

protected:
    // The band starts as 0xE0E0E0, which is not white, so the first row turns it white and the
    // second turns it 0xC0C0C0. From then on it alternates, giving rows 1, 3, 5 white and rows 2,
    // 4, 6 grey.
    void onBeforeDetail(const ReportRow&) override {
        ReportControl* back = control("shBack");
        back->setBackColor(back->backColor() == QColor(Qt::white) ? QColor(0xC0C0C0) : QColor(Qt::white));
    }
};

// The names are in the same order as the values rows() builds. The tenth, REPORTDATE, feeds the
// page footer's date field rather than a detail column.
QStringList columnNames() {
    return {"NUMERO", "FECHA",        "IDCLIENTE",       "TNOMBRE", "TNIT",
            "RECIBE", "FECHA_RECIBE", "USUARIO_ENTREGA", "NOTAS",   "REPORTDATE"};
}

// Rows are deterministic. For i = 0 the number is 100000 and FECHA is 2024-01-01 00:00:00. For i =
// 13 the number is 100013 and FECHA is 2024-02-14. Customers repeat every 997 rows, and only every
// fourth row has NOTAS; the others carry an empty string.
QList<QVariantList> rows(int count) {
    QList<QVariantList> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        result.append({100000 + i,
                       QStringLiteral("2024-%1-%2 00:00:00")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                       QStringLiteral("C%1").arg(i % 997, 5, 10, QLatin1Char('0')),
                       QStringLiteral("CLIENTE DE PRUEBA NUMERO %1, S.A.").arg(i % 997),
                       QStringLiteral("%1-K").arg(1000000 + i % 997),
                       QStringLiteral("PERSONA QUE RECIBE %1").arg(i % 50),
                       QStringLiteral("2024-03-15 14:%1:09").arg(i % 60, 2, 10, QLatin1Char('0')),
                       QStringLiteral("demo"),
                       i % 4 == 0 ? QStringLiteral("ENTREGAR POR LA PUERTA DE ATRAS") : QString(),
                       QStringLiteral("2024-03-20 08:05:09")});
    }
    return result;
}

// The 48 by 48 image fills the header picture so every page header paints an image. The rows are
// copied in through setRows, so each benchmark iteration times a freshly built report.
std::unique_ptr<ListReport> makeReport(const QList<QVariantList>& data) {
    auto report = std::make_unique<ListReport>();
    QImage logo(48, 48, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    report->control("LogCorp")->setImage(logo);
    report->setRows(columnNames(), data);
    return report;
}

// A suite database holding the rows of rows(count) in a table BenchList, made once per count.
QString listDatabase(int count) {
    // The static folder lives for the whole run. Because each row count gets its own file name, a
    // count's database is built once and later calls return the existing path at once.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list%1.sqlite").arg(count));
    if (QFile::exists(path))
        return path;
    try {
        suitedb::Database::create(QFile::encodeName(path).toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot create the database: %s\n", e.what());
        // An empty path tells BM_FirstPage to skip with "no database".
        return {};
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &handle) != SQLITE_OK)
        return {};
    // BEGIN is sent together with the CREATE so that every insert below runs inside one
    // transaction, committed once at the end.
    sqlite3_exec(handle,
                 "BEGIN; CREATE TABLE BenchList (NUMERO INTEGER, FECHA DATETIME, IDCLIENTE TEXT, "
                 "TNOMBRE TEXT, TNIT TEXT, RECIBE TEXT, FECHA_RECIBE DATETIME, USUARIO_ENTREGA TEXT, "
                 "NOTAS TEXT, REPORTDATE DATETIME)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO BenchList VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert,
                       nullptr);
    for (const QVariantList& row : rows(count)) {
        for (int i = 0; i < row.size(); ++i) {
            const QByteArray text = row.at(i).toString().toUtf8();
            // Column 0 is bound as a 64-bit integer. Empty text, such as NOTAS on three rows out
            // of four, is bound as NULL. All other values are bound as text with SQLITE_TRANSIENT
            // so SQLite copies the bytes before `text` goes out of scope. Parameter indexes are
            // one-based, hence i + 1.
            if (i == 0)
                sqlite3_bind_int64(insert, 1, row.at(i).toLongLong());
            else if (text.isEmpty())
                sqlite3_bind_null(insert, i + 1);
            else
                sqlite3_bind_text(insert, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        // The reset lets the one prepared statement run again for the next row. Every parameter is
        // rebound each time.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool done = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    // The path is returned only when the COMMIT succeeded; otherwise an empty string is returned.
    return done ? path : QString();
}

// From the start of the run to the first page painted on a screen-sized image: the rows read
// through the report's own connection, the first page laid out, then painted.
void BM_FirstPage(benchmark::State& state) {
    const QString path = listDatabase(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    // The report gets a connection text for the file and opens it itself, so opening the file and
    // reading the rows fall inside the timed part.
    const QString connection = connectionTextFor(QStringLiteral("sqlite:") + path);
    QImage logo(48, 48, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    int rows = 0;
    for (auto _ : state) {
        // Building the report and setting its source are excluded. Timing covers start(), the
        // first page's layout and its painting.
        state.PauseTiming();
        auto report = std::make_unique<ListReport>();
        report->control("LogCorp")->setImage(logo);
        report->setDataSource(connection, QStringLiteral("SELECT * FROM BenchList"));
        state.ResumeTiming();
        if (!report->start()) {
            state.SkipWithError("the rows could not be read");
            break;
        }
        report->layoutNextPage();
        // A page of landscape letter at 96 dots per inch, as the preview shows it at 100 %.
        const double scale = 96.0 / 1440.0;
        const QSize page = report->document().pageSize();
        QImage image(int(page.width() * scale) + 1, int(page.height() * scale) + 1,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        ReportRenderer::paintPage(painter, report->document(), 0);
        painter.end();
        rows = report->rowCount();
        benchmark::DoNotOptimize(image.constBits());
        // Destroying the report is left out of the time, as is building it.
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
    // The counter is the row count read by the last iteration.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FirstPage)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LayoutAndPdf(benchmark::State& state) {
    // The rows are made once, outside the loop. Each iteration builds a new report, lays out every
    // page and writes the whole PDF to memory, so no disk time is included.
    const QList<QVariantList> data = rows(int(state.range(0)));
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        auto report = makeReport(data);
        report->run();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        ReportRenderer::writePdf(report->document(), &buffer, QStringLiteral("bench"), &error);
        bytes = buffer.size();
        pages = report->document().pageCount();
    }
    state.counters["pages"] = pages;
    // The counters come from the last iteration; the PDF size is reported in mebibytes.
    state.counters["pdf_MB"] = double(bytes) / (1024 * 1024);
}
BENCHMARK(BM_LayoutAndPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayoutOnly(benchmark::State& state) {
    const QList<QVariantList> data = rows(int(state.range(0)));
    qsizetype model = 0;
    int pages = 0;
    for (auto _ : state) {
        auto report = makeReport(data);
        report->run();
        // This records the page model's own memory use after a full layout, with no rendering
        // done.
        model = report->document().memoryUse();
        pages = report->document().pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["page_model_MB"] = double(model) / (1024 * 1024);
}
BENCHMARK(BM_LayoutOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // A QGuiApplication is used because the benchmarks paint text and images through QPainter.
    return despachos::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
