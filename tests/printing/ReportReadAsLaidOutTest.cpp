// A report run that reads its rows as the layout reaches them (Report::setReadAsLaidOut): the
// document it lays out, the rows it holds and reads ahead, and rows that fail half-way.

#include "RecordingBackend.h"
#include "ReportSample.h"
#include "ScriptedUi.h"
#include "printing/ReportPdfRun.h"
#include "printing/ReportXlsExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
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

} // namespace
} // namespace despachos
