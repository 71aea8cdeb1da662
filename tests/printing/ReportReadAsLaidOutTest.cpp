// A report run that reads its rows as the layout reaches them (Report::setReadAsLaidOut): the
// document it lays out, the rows it holds and reads ahead, and rows that fail half-way; and a run
// whose pages go to a page store as they are laid out, as the preview's do.

#include "RecordingBackend.h"
#include "ReportSample.h"
#include "ScopedEnv.h"
#include "ScriptedUi.h"
#include "printing/ReportPageStore.h"
#include "printing/ReportPdfRun.h"
#include "printing/ReportRenderer.h"
#include "printing/ReportXlsExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace despachos {
namespace {

using test::SampleReport;

// Counts the rows alive: every copy of a row's token shares it, and the count falls when the last
// copy goes.
struct Liveness {
    int alive = 0;
    int mostAlive = 0;
};

class RowToken {
public:
    explicit RowToken(Liveness& liveness) : m_liveness(liveness) {
        m_liveness.mostAlive = std::max(m_liveness.mostAlive, ++m_liveness.alive);
    }
    ~RowToken() { --m_liveness.alive; }
    RowToken(const RowToken&) = delete;
    RowToken& operator=(const RowToken&) = delete;

private:
    Liveness& m_liveness;
};

// The sample's rows (test::manyRows) with a token each, handed over one at a time; records how
// many rows the report had laid out when each was asked for, and fails after `failAfter` rows
// when asked to.
class RecordingSource final : public RowSource {
public:
    RecordingSource(QList<QVariantList> rows, Liveness& liveness, const Report& report, int failAfter = -1)
        : m_rows(std::move(rows)), m_liveness(liveness), m_report(report), m_failAfter(failAfter) {}

    bool fetch(QVariantList* row, QString* error) override {
        if (m_next == m_failAfter) {
            *error = LostLinkMessage();
            return false;
        }
        if (m_next == m_rows.size())
            return false;
        laidOutWhenAsked.push_back(m_report.rowsDone());
        *row = m_rows.at(m_next++);
        row->append(QVariant::fromValue(std::make_shared<RowToken>(m_liveness)));
        return true;
    }

    std::vector<int> laidOutWhenAsked;

private:
    QList<QVariantList> m_rows;
    Liveness& m_liveness;
    const Report& m_report;
    int m_failAfter;
    qsizetype m_next = 0;
};

QStringList columnsWithToken() {
    return test::sampleColumns() << QStringLiteral("TOKEN");
}

// Everything a page shows, item by item: what, where, and its text.
QStringList pageItems(const ReportDocument& document, int page) {
    QStringList items;
    for (const ReportDrawItem& item : document.items(page))
        items.append(QStringLiteral("%1 %2,%3 %4x%5 %6 %7")
                         .arg(item.kind)
                         .arg(item.x)
                         .arg(item.y)
                         .arg(item.width)
                         .arg(item.height)
                         .arg(item.color, 0, 16)
                         .arg(document.text(item)));
    return items;
}

TEST(ReportReadAsLaidOut, HoldsThreeRowsAndAsksForEachOnlyWhenTheLayoutReachesIt) {
    for (const bool asLaidOut : {false, true}) {
        SCOPED_TRACE(asLaidOut ? "read as laid out" : "read whole");
        Liveness liveness;
        SampleReport report;
        std::shared_ptr<RecordingSource> source;
        report.setRowSource(columnsWithToken(), [&] {
            source = std::make_shared<RecordingSource>(test::manyRows(1000, 7), liveness, report);
            return source;
        });
        report.setReadAsLaidOut(asLaidOut);
        ASSERT_TRUE(report.run());
        ASSERT_TRUE(report.isComplete());
        EXPECT_EQ(report.rowsDone(), 1000);
        ASSERT_EQ(source->laidOutWhenAsked.size(), 1000u);
        EXPECT_EQ(liveness.alive, 0); // none kept once the run is over
        if (!asLaidOut) {
            EXPECT_EQ(liveness.mostAlive, 1000);
            EXPECT_EQ(source->laidOutWhenAsked.back(), 0);
            continue;
        }
        // The last row placed (the page footer may show it), the one being laid out, and the next
        // (read to know whether the group changes or the report ends).
        EXPECT_EQ(liveness.mostAlive, 3);
        for (size_t row = 0; row < source->laidOutWhenAsked.size(); ++row)
            ASSERT_EQ(source->laidOutWhenAsked[row], int(row)) << "row " << row;
    }
}

TEST(ReportReadAsLaidOut, LaysOutTheDocumentOfAWholeRunWithTheSameTotals) {
    const int body = SampleReport().bodyBottom() - SampleReport::Top - SampleReport::ReportHeaderHeight -
                     SampleReport::PageHeaderHeight;
    // A page that ends where the report's last row would leave its footers alone (the last row goes
    // along with them, which needs to know the row is the last).
    const int lastRowWithFooters =
        (body - SampleReport::GroupHeaderHeight - SampleReport::GroupFooterHeight) /
        SampleReport::DetailHeight;
    struct Case {
        int rows;
        int groupSize;
    };
    const Case cases[] = {{0, 1},    {4, 2},   {9, 3}, {lastRowWithFooters, lastRowWithFooters},
                          {1000, 7}, {333, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows in groups of " << c.groupSize);
        SampleReport whole;
        whole.setRows(test::sampleColumns(), test::manyRows(c.rows, c.groupSize));
        ASSERT_TRUE(whole.run());
        SampleReport asLaidOut;
        asLaidOut.setRows(test::sampleColumns(), test::manyRows(c.rows, c.groupSize));
        asLaidOut.setReadAsLaidOut(true);
        ASSERT_TRUE(asLaidOut.run());
        ASSERT_TRUE(asLaidOut.isComplete());
        ASSERT_EQ(asLaidOut.document().pageCount(), whole.document().pageCount());
        for (int page = 0; page < whole.document().pageCount(); ++page)
            ASSERT_EQ(pageItems(asLaidOut.document(), page), pageItems(whole.document(), page))
                << "page " << page;
        EXPECT_EQ(asLaidOut.detailRows, whole.detailRows);
    }

    // Group sums and the report's average, as running figures.
    SampleReport report;
    report.setRows(test::sampleColumns(), test::manyRows(9, 3));
    report.setReadAsLaidOut(true);
    ASSERT_TRUE(report.run());
    QStringList sums;
    for (int page = 0; page < report.document().pageCount(); ++page) {
        for (const ReportDrawItem& item : report.document().itemsOf(page, "sGrupo"))
            sums.append(report.document().text(item));
    }
    EXPECT_EQ(sums, (QStringList{"3.00", "12.00", "21.00"}));
    EXPECT_TRUE(report.document().texts(report.document().pageCount() - 1).contains("4"));
}

TEST(ReportReadAsLaidOut, RowsThatFailHalfWayEndTheRunIncompleteAndWriteNoFile) {
    test::ScopedScriptedUi ui;
    Liveness liveness;
    SampleReport report;
    report.setRowSource(columnsWithToken(), [&] {
        return std::make_shared<RecordingSource>(test::manyRows(1000, 7), liveness, report, 400);
    });
    report.setReadAsLaidOut(true);
    ASSERT_TRUE(report.start());
    EXPECT_TRUE(report.hasRows());
    QTemporaryDir dir;
    const QString path = dir.filePath("reporte.pdf");
    QString error;
    EXPECT_FALSE(WritePdfAsLaidOut(report, path, &error));
    EXPECT_EQ(error, "El reporte no se completó; no se escribió " + path + ".");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(report.rowsFailed());
    EXPECT_FALSE(report.isComplete());
    EXPECT_FALSE(report.isRunning());
    EXPECT_EQ(report.runEnds, 0);
    EXPECT_EQ(report.rowsDone(), 400); // every row read before the failure
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, LostLinkMessage());
    EXPECT_EQ(liveness.alive, 0);
}

const QString Connection = "Provider=SQLOLEDB.1;Password=+-482915;User ID=nuv;Initial Catalog=BrevaliaOne;"
                           "Data Source=SRVPRUEBA";
const QString Command =
    "Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2024', @FECHA_FINAL='31-Jan-2024', @OPCION='W'";

TEST(ReportReadAsLaidOut, ReadsOnAConnectionHeldUntilItsLastRow) {
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    gateway.answer(Command, {"grupo", "nombre", "monto"}, test::manyRows(300, 10));
    SampleReport report;
    report.setDataSource(Connection, Command);
    report.setReadAsLaidOut(true);
    ASSERT_TRUE(report.start());
    ASSERT_EQ(gateway.opens().size(), 1);
    EXPECT_TRUE(gateway.opens()[0].serverCursor);
    EXPECT_TRUE(gateway.opens()[0].streamRows);
    EXPECT_EQ(gateway.opens()[0].channel, "report");
    EXPECT_TRUE(report.layoutNextPage());
    EXPECT_EQ(gateway.openCount(), 1); // open while the layout reads on
    while (report.layoutNextPage()) {
    }
    EXPECT_TRUE(report.isComplete());
    EXPECT_EQ(gateway.openCount(), 0);
    EXPECT_EQ(gateway.commandTexts("report"), QStringList{Command});
    EXPECT_TRUE(ui.messages().isEmpty());

    // A run cancelled half-way lets its connection go.
    ASSERT_TRUE(report.start());
    EXPECT_TRUE(report.layoutNextPage());
    report.cancel();
    EXPECT_EQ(gateway.openCount(), 0);
}

TEST(ReportReadAsLaidOut, TheWorkbookTakenPageByPageIsTheWorkbookOfTheWholeDocument) {
    // Columns met in another order than their left edges' (the group's field stands left of the
    // amounts but comes after them), the page count on every page known only at the end, and
    // pages let go as they are taken.
    SampleReport whole;
    whole.setRows(test::sampleColumns(), test::manyRows(500, 9));
    ASSERT_TRUE(whole.run());
    int columns = 0;
    const QByteArray expected =
        ReportXlsExport::toSheet(whole.document(), "Hoja1", nullptr, &columns).toBytes();
    EXPECT_EQ(columns, 5); // the left edges 0, 900, 1400, 1900 and 3000

    SampleReport asLaidOut;
    asLaidOut.setRows(test::sampleColumns(), test::manyRows(500, 9));
    asLaidOut.setReadAsLaidOut(true);
    ASSERT_TRUE(asLaidOut.start());
    QTemporaryDir dir;
    const QString path = dir.filePath("reporte.xls");
    QString error;
    ASSERT_TRUE(ReportXlsExport::saveAsLaidOut(asLaidOut, path, &error)) << error.toStdString();
    EXPECT_EQ(asLaidOut.document().items(0).size(), 0u); // let go once taken
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

// Runs the sample over `rows` rows read as laid out, the pages moved to a page store between two
// pages as the preview moves them; the store's complaints go to *errors.
void runStoringPages(SampleReport& report, int rows, QStringList* errors) {
    report.setRows(test::sampleColumns(), test::manyRows(rows, 7));
    report.setReadAsLaidOut(true);
    report.setPageStore(std::make_unique<ReportPageStore>());
    ASSERT_TRUE(report.start());
    const auto store = [&] {
        QString error;
        if (!report.storePagesBefore(report.document().pageCount(), &error))
            errors->append(error);
    };
    while (report.layoutNextPage())
        store();
    store();
}

// The sample over 1,000 rows laid out whole, and again with its pages moved to a page store.
struct StoredAndWhole {
    StoredAndWhole() {
        whole.setRows(test::sampleColumns(), test::manyRows(1000, 7));
        whole.run();
        runStoringPages(stored, 1000, &errors);
    }
    SampleReport whole;
    SampleReport stored;
    QStringList errors;
};

// The first page whose items differ between two documents of as many pages; -1 when none does.
int firstDifferingPage(const ReportDocument& document, const ReportDocument& other) {
    for (int page = 0; page < document.pageCount(); ++page) {
        if (pageItems(document, page) != pageItems(other, page))
            return page;
    }
    return -1;
}

// The group sums of the first, a middle and the last page.
QStringList groupSums(const ReportDocument& document) {
    QStringList sums;
    for (const int page : {0, document.pageCount() / 2, document.pageCount() - 1}) {
        for (const ReportDrawItem& item : document.itemsOf(page, "sGrupo"))
            sums.append(document.text(item));
    }
    return sums;
}

TEST(ReportPageStore, AStoredRunHoldsAFewPagesAndReadsEachBackAsLaidOut) {
    const StoredAndWhole run;
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join('\n').toStdString();
    ASSERT_TRUE(run.stored.isComplete());
    const ReportDocument& document = run.stored.document();
    ASSERT_EQ(document.pageCount(), run.whole.document().pageCount());
    ASSERT_GT(document.pageCount(), 30);
    // As a page begins: the pages kept laid out and the page begun; the last row placed and the next.
    EXPECT_EQ(run.stored.mostPagesHeld, ReportDocument::PagesKeptLaidOut + 1);
    EXPECT_EQ(run.stored.mostRowsHeld, 2);
    EXPECT_EQ(run.whole.mostPagesHeld, run.whole.document().pageCount());
    EXPECT_EQ(document.heldPages(), ReportDocument::PagesKeptLaidOut);

    EXPECT_EQ(firstDifferingPage(document, run.whole.document()), -1);
    EXPECT_EQ(document.heldPages(), ReportDocument::PagesKeptLaidOut + ReportDocument::PagesKeptReadBack);
    // Items of pages read back far apart, each read as it comes.
    EXPECT_EQ(groupSums(document), groupSums(run.whole.document()));
}

// The PDF written from the pages read back is the whole document's; the file the pages went to is
// its owner's alone and goes with its store.
TEST(ReportPageStore, AStoredRunSavesTheSamePdfAndItsFileGoesWithItsStore) {
    StoredAndWhole run;
    ASSERT_TRUE(run.stored.isComplete());
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(
        ReportRenderer::savePdf(run.stored.document(), dir.filePath("guardado.pdf"), "Reporte", &error))
        << error.toStdString();
    ASSERT_TRUE(ReportRenderer::savePdf(run.whole.document(), dir.filePath("entero.pdf"), "Reporte", &error));
    const QString text = test::pdfText(dir.filePath("guardado.pdf"));
    EXPECT_TRUE(text.contains("PROMEDIO:"));
    EXPECT_EQ(text, test::pdfText(dir.filePath("entero.pdf")));

    const QString path = run.stored.document().pageStore()->fileName();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
#ifndef Q_OS_WIN
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOwner),
              QFile::Permissions());
#endif
    run.stored.setPageStore(nullptr);
    EXPECT_FALSE(QFile::exists(path));
}

// A page the file can no longer give back fails the workbook and the PDF, each told, rather than
// give them with the page left empty.
TEST(ReportPageStore, APageTheFileCannotGiveBackFailsTheWorkbookAndThePdf) {
    StoredAndWhole run;
    ASSERT_TRUE(run.stored.isComplete());
    ASSERT_TRUE(QFile::resize(run.stored.document().pageStore()->fileName(), 64));
    QTemporaryDir dir;
    const struct {
        const char* file;
        std::function<bool(const QString&, QString*)> save;
    } writers[] = {
        {"hoja.xls",
         [&](const QString& path, QString* error) {
             return ReportXlsExport::save(run.stored.document(), path, error);
         }},
        {"reporte.pdf",
         [&](const QString& path, QString* error) {
             return ReportRenderer::savePdf(run.stored.document(), path, "Reporte", error);
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.file);
        QString error;
        EXPECT_FALSE(writer.save(dir.filePath(writer.file), &error));
        EXPECT_EQ(error, ReportDocument::pageLostError());
        EXPECT_FALSE(QFile::exists(dir.filePath(writer.file)));
    }
}

TEST(ReportPageStore, AShortRunNeverMakesTheFile) {
    SampleReport report;
    QStringList errors;
    runStoringPages(report, 40, &errors);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(report.isComplete());
    ASSERT_LE(report.document().pageCount(), ReportDocument::PagesKeptLaidOut);
    EXPECT_EQ(report.document().heldPages(), report.document().pageCount());
    EXPECT_TRUE(report.document().pageStore()->fileName().isEmpty());
}

TEST(ReportPageStore, AFileThatCannotBeMadeIsToldOnceAndThePagesStayInMemory) {
    QTemporaryDir dir;
    const test::ScopedTempFolder missing(dir.filePath("no-existe"));
    SampleReport whole;
    whole.setRows(test::sampleColumns(), test::manyRows(1000, 7));
    ASSERT_TRUE(whole.run());
    SampleReport report;
    QStringList errors;
    runStoringPages(report, 1000, &errors);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "No se pudo crear el archivo temporal de la vista preliminar: no hay carpeta "
                         "temporal. Las páginas se guardan en memoria.");
    EXPECT_TRUE(report.document().pageStore()->fileName().isEmpty());
    ASSERT_TRUE(report.isComplete());
    ASSERT_EQ(report.document().pageCount(), whole.document().pageCount());
    EXPECT_EQ(report.document().heldPages(), report.document().pageCount());
    EXPECT_EQ(firstDifferingPage(report.document(), whole.document()), -1);
}

} // namespace
} // namespace despachos
