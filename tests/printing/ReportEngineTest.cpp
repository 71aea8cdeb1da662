/*
 * Exercises the report engine through a sample report: each test fills it with rows and runs it,
 * either whole with run or page by page with start and layoutNextPage, then inspects the resulting
 * ReportDocument page by page. Items are found by the source name of the control that drew them,
 * and texts come back in drawing order. Geometry checks compare twip positions with the sample's
 * margin and section-height constants. The data-source tests install a scripted UI and a recording
 * gateway for their scope, so the report's connection, its command and its error messages can be
 * checked without a real database.
 */
#include "RecordingBackend.h"
#include "ReportSample.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace despachos {
namespace {

using test::SampleReport;

// Collects one control's items from every page in page order. Bands repeat on each page, and
// itemsOf sees only one page at a time.
std::vector<ReportDrawItem> allItemsOf(const ReportDocument& document, const QString& name) {
    std::vector<ReportDrawItem> result;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const ReportDrawItem& item : document.itemsOf(page, name))
            result.push_back(item);
    }
    return result;
}

// Counts only exact matches among the page's texts. A text that merely contains the wanted one is
// not counted.
int countText(const ReportDocument& document, int page, const QString& text) {
    return int(document.texts(page).count(text));
}

TEST(ReportEngine, OnePageShowsEverySectionInOrder) {
    SampleReport report;
    report.label("lRangos")->setText("DE:  01-Jan-2024  A:  31-Jan-2024");
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());

    const ReportDocument& document = report.document();
    ASSERT_TRUE(document.isComplete());
    ASSERT_EQ(document.pageCount(), 1);
    // Drawing order runs report header, page header, each group's header, rows and sum, then the
    // average, then the page footer. Sums: A is 1234.50 + 20.00 = 1254.50 and B is 30.00 + 41.50 =
    // 71.50. The average is (1254.50 + 71.50) / 4 = 331.5, which prints as 332.
    const QStringList expected = {
        "REPORTE DE PRUEBA",
        "DE:  01-Jan-2024  A:  31-Jan-2024", // report header
        "NOMBRE",
        "MONTO", // page header
        "GRUPO:",
        "A", // group A
        "Ñandú",
        "1,234.50",
        "O'Brien",
        "20.00",    // its rows
        "1,254.50", // its sum
        "GRUPO:",
        "B",
        "Cliente 3",
        "30.00",
        "Cliente 4",
        "41.50",
        "71.50", // group B
        "PROMEDIO:",
        "332", // (1326 / 4) rounded
        "PAGINA:",
        "1",
        "DE:",
        "1", // page footer
    };
    EXPECT_EQ(document.texts(0), expected);
    // Each row reaches the detail once and in source order. A one-page run starts one page and
    // ends once.
    EXPECT_EQ(report.detailRows, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(report.detailNames, (QStringList{"Ñandú", "O'Brien", "Cliente 3", "Cliente 4"}));
    EXPECT_EQ(report.pageStarts, 1);
    EXPECT_EQ(report.runEnds, 1);
}

TEST(ReportEngine, LandscapeLetterWithTheLayoutsMargins) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());
    const ReportDocument& document = report.document();
    // Landscape Letter in twips: 11 in × 1440 = 15840 wide and 8.5 in × 1440 = 12240 tall.
    EXPECT_EQ(document.pageSize(), QSize(15840, 12240));
    EXPECT_EQ(document.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(document.paper(), QPageSize::Letter);
    EXPECT_EQ(report.printWidth(), 15840 - SampleReport::Left - SampleReport::Right);

    const auto title = document.itemsOf(0, "lTitulo");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].x, SampleReport::Left);
    EXPECT_EQ(title[0].y, SampleReport::Top);

    const auto heading = document.itemsOf(0, "hMonto");
    ASSERT_EQ(heading.size(), 1u);
    // The amount heading is 3000 twips in from the left margin, right aligned, and directly below
    // the report header, since this is the first page.
    EXPECT_EQ(heading[0].x, SampleReport::Left + 3000);
    EXPECT_EQ(heading[0].y, SampleReport::Top + SampleReport::ReportHeaderHeight);
    EXPECT_EQ(heading[0].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    const auto rule = document.itemsOf(0, "lnEncabezado");
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_EQ(rule[0].kind, ReportDrawItem::Line);
    EXPECT_EQ(rule[0].x, SampleReport::Left);
    // The rule spans the full printable width, so its right end lands exactly on the right margin.
    EXPECT_EQ(rule[0].x + rule[0].width, 15840 - SampleReport::Right);

    // Detail bands follow one another at the detail's height.
    const auto names = document.itemsOf(0, "NOMBRE");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[1].y - names[0].y, SampleReport::DetailHeight);
    // On page one, the first detail sits below the report header, the page header and the first
    // group header, stacked from the top margin.
    const int firstDetail = SampleReport::Top + SampleReport::ReportHeaderHeight +
                            SampleReport::PageHeaderHeight + SampleReport::GroupHeaderHeight;
    EXPECT_EQ(names[0].y, firstDetail);

    // The page footer sits on the bottom margin.
    const auto footer = document.itemsOf(0, "lPagina");
    ASSERT_EQ(footer.size(), 1u);
    // The footer's top is the page height less the bottom margin and the footer's own height.
    EXPECT_EQ(footer[0].y, 12240 - SampleReport::Bottom - SampleReport::PageFooterHeight);
}

TEST(ReportEngine, ShadedBandTogglesBeforeEveryDetail) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::manyRows(90, 7));
    ASSERT_TRUE(report.run());
    const auto bands = allItemsOf(report.document(), "shBack");
    // Ninety rows run past one page, so the bands are gathered from all pages. There is exactly
    // one band per detail row.
    ASSERT_EQ(bands.size(), 90u);
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bands[i].kind, ReportDrawItem::Fill);
        // Grey in the layout, so the first row prints on white, the second on grey, and so on.
        EXPECT_EQ(QColor::fromRgba(bands[i].color), i % 2 == 0 ? QColor(Qt::white) : QColor(0xE0E0E0));
        EXPECT_EQ(bands[i].width, report.printWidth());
        EXPECT_EQ(bands[i].height, SampleReport::DetailHeight);
    }
}

TEST(ReportEngine, SeveralPagesRepeatHeadersAndNumberEveryPage) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::manyRows(120, 10));
    ASSERT_TRUE(report.run());
    const ReportDocument& document = report.document();
    const int pages = document.pageCount();
    // 120 rows need at least three pages. The page-start hook runs once per page.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(report.pageStarts, pages);

    int groupHeaders = 0;
    QStringList detailNames;
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        const QStringList texts = document.texts(page);
        EXPECT_EQ(countText(document, page, "REPORTE DE PRUEBA"), page == 0 ? 1 : 0);
        EXPECT_EQ(countText(document, page, "NOMBRE"), 1);
        ASSERT_GE(texts.size(), 4);
        // Each page ends with the four page-footer texts. Every page shows the final total, not
        // just the pages laid out after it.
        EXPECT_EQ(texts.mid(texts.size() - 4),
                  (QStringList{"PAGINA:", QString::number(page + 1), "DE:", QString::number(pages)}));
        groupHeaders += countText(document, page, "GRUPO:");
        for (const ReportDrawItem& item : document.itemsOf(page, "NOMBRE"))
            detailNames.append(document.text(item));
        // Nothing of the body runs into the page footer.
        for (const ReportDrawItem& item : document.items(page)) {
            const QString source = document.sourceName(item);
            // The page-footer controls sit below bodyBottom by design, so only body items are held
            // to that limit.
            if (source != "lPagina" && source != "nPagina" && source != "lDe" && source != "nPaginas") {
                EXPECT_LE(item.y + item.height, report.bodyBottom()) << source.toStdString();
            }
        }
    }
    // 120 rows in groups of ten give 12 keys. A group that continues onto a new page does not
    // repeat its header there.
    EXPECT_EQ(groupHeaders, 12); // once per key
    ASSERT_EQ(detailNames.size(), 120);
    // Names come out as Cliente 0 to Cliente 119 with none lost or doubled across page breaks.
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(detailNames[i], QStringLiteral("Cliente %1").arg(i));
    // The average of 0..119 closes the last page.
    EXPECT_TRUE(document.texts(pages - 1).contains("60"));
}

TEST(ReportEngine, GroupSumsRestartWithEveryGroup) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::manyRows(9, 3));
    ASSERT_TRUE(report.run());
    QStringList sums;
    for (const ReportDrawItem& item : allItemsOf(report.document(), "sGrupo"))
        sums.append(report.document().text(item));
    // In these generated rows each amount equals its row index, three rows per group: 0+1+2 = 3,
    // 3+4+5 = 12, 6+7+8 = 21. The sum resets at each group.
    EXPECT_EQ(sums, (QStringList{"3.00", "12.00", "21.00"}));
}

TEST(ReportEngine, KeptTogetherGroupHeaderDoesNotStayAloneAtThePageFoot) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        SampleReport report;
        report.groupHeader().setKeepTogether(keep);
        // One group that leaves room at the page foot for the next group header, but not for
        // that header and a detail band.
        const int body = report.bodyBottom() - SampleReport::Top - SampleReport::ReportHeaderHeight -
                         SampleReport::PageHeaderHeight;
        // Rows are sized so the body holds two group headers, one group footer and these rows. The
        // last row's header then fits at the foot, but its detail band does not.
        const int rows = (body - 2 * SampleReport::GroupHeaderHeight - SampleReport::GroupFooterHeight) /
                         SampleReport::DetailHeight;
        QList<QVariantList> data = test::manyRows(rows, rows);
        data.append({"Z", "Siguiente", 1.0});
        report.setRows(test::sampleColumns(), data);
        ASSERT_TRUE(report.run());
        const ReportDocument& document = report.document();
        ASSERT_EQ(document.pageCount(), 2);
        // Kept together, the Z header moves to page two with its row, so page one shows one GRUPO:
        // label. Otherwise the header stays alone at the foot and page one shows two.
        EXPECT_EQ(countText(document, 0, "GRUPO:"), keep ? 1 : 2);
        EXPECT_EQ(countText(document, keep ? 1 : 0, "Z"), 1);
        EXPECT_EQ(countText(document, 1, "Siguiente"), 1);
    }
}

TEST(ReportEngine, TheReportFooterTakesTheLastRowAlongRatherThanStandAlone) {
    // One group whose rows and footer fill the first page so that the report footer, but not the
    // last row with it, is left for a second page.
    const int body = SampleReport().bodyBottom() - SampleReport::Top - SampleReport::ReportHeaderHeight -
                     SampleReport::PageHeaderHeight;
    // This many rows plus one group header and footer fill the body, leaving no room for the
    // report footer.
    const int rows = (body - SampleReport::GroupHeaderHeight - SampleReport::GroupFooterHeight) /
                     SampleReport::DetailHeight;
    struct Case {
        bool footerShown;
        int rowsOnFirstPage;
        int pages;
    };
    // With the footer shown, one row moves to page two so the footer does not stand alone, leaving
    // rows−1 on page one. Hidden, it needs no room and all rows fit on one page.
    for (const Case c : {Case{true, rows - 1, 2}, Case{false, rows, 1}}) {
        SCOPED_TRACE(c.footerShown);
        SampleReport report;
        report.reportFooter().setVisible(c.footerShown);
        report.setRows(test::sampleColumns(), test::manyRows(rows, rows));
        ASSERT_TRUE(report.run());
        const ReportDocument& document = report.document();
        ASSERT_EQ(document.pageCount(), c.pages);
        EXPECT_EQ(document.itemsOf(0, "NOMBRE").size(), size_t(c.rowsOnFirstPage));
        if (c.pages == 1)
            continue;
        // The last row, the group's sum and the average end the report together.
        EXPECT_EQ(countText(document, 1, QStringLiteral("Cliente %1").arg(rows - 1)), 1);
        EXPECT_EQ(document.itemsOf(1, "NOMBRE").size(), 1u);
        EXPECT_EQ(document.itemsOf(1, "sGrupo").size(), 1u);
        EXPECT_EQ(countText(document, 1, "PROMEDIO:"), 1);
    }
}

TEST(ReportEngine, AFooterTooTallForAPageWithTheLastRowStillFollowsIt) {
    SampleReport report;
    // The footer alone is as tall as the body minus the page header and group footer, so it cannot
    // share a page with even one row.
    report.reportFooter().setHeight(report.bodyBottom() - SampleReport::Top - SampleReport::PageHeaderHeight -
                                    SampleReport::GroupFooterHeight);
    report.setRows(test::sampleColumns(), test::manyRows(3, 3));
    ASSERT_TRUE(report.run());
    const ReportDocument& document = report.document();
    // Moving a row would not help here, so all three rows stay on page one and the footer goes
    // alone to page two.
    ASSERT_EQ(document.pageCount(), 2);
    EXPECT_EQ(document.itemsOf(0, "NOMBRE").size(), 3u);
    EXPECT_EQ(countText(document, 1, "PROMEDIO:"), 1);
}

TEST(ReportEngine, HiddenSectionsTakeNoRoom) {
    SampleReport report;
    report.pageHeader().setVisible(false);
    report.control("GRUPO")->setVisible(false);
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());
    const ReportDocument& document = report.document();
    EXPECT_FALSE(document.texts(0).contains("NOMBRE"));
    EXPECT_FALSE(document.texts(0).contains("A"));
    const auto groupLabel = document.itemsOf(0, "lGrupo");
    ASSERT_FALSE(groupLabel.empty());
    // The group label sits right under the report header, so the hidden page header took no
    // height. Texts drawn by the hidden controls are absent too.
    EXPECT_EQ(groupLabel[0].y, SampleReport::Top + SampleReport::ReportHeaderHeight);
}

TEST(ReportEngine, PageStartCanHideThePageHeaderFromTheSecondPage) {
    class OnceHeader : public SampleReport {
    protected:
        // Pages are numbered from 1 here: the header shows on the first page only.
        void onPageStart(int page) override { pageHeader().setVisible(page == 1); }
    } report;
    report.setRows(test::sampleColumns(), test::manyRows(120, 120));
    ASSERT_TRUE(report.run());
    ASSERT_GE(report.document().pageCount(), 2);
    EXPECT_EQ(countText(report.document(), 0, "NOMBRE"), 1);
    EXPECT_EQ(countText(report.document(), 1, "NOMBRE"), 0);
}

TEST(ReportEngine, GrowingFieldMakesItsBandTaller) {
    SampleReport report;
    report.control("NOMBRE")->setCanGrow(true);
    QList<QVariantList> rows = test::fourRows();
    rows[0][1] = QString("UNA DIRECCION DE ENTREGA MUY LARGA QUE NO CABE EN UNA SOLA LINEA DEL CAMPO "
                         "Y DEBE OCUPAR VARIAS LINEAS HACIA ABAJO SIN MONTARSE SOBRE LA SIGUIENTE");
    report.setRows(test::sampleColumns(), rows);
    ASSERT_TRUE(report.run());
    const auto names = report.document().itemsOf(0, "NOMBRE");
    ASSERT_EQ(names.size(), 4u);
    // The long name wraps onto several lines, so its band grows past its usual height.
    EXPECT_GT(names[0].height, 240);
    // The next row starts where the grown one ends, so rows never overlap.
    EXPECT_EQ(names[1].y, names[0].y + names[0].height);
    EXPECT_TRUE(names[0].flags & ReportDrawItem::WordWrap);
    // The shaded band grows with it.
    const auto bands = report.document().itemsOf(0, "shBack");
    // The shaded band stretches with its row, and the following rows keep the standard detail
    // height.
    EXPECT_EQ(bands[0].height, names[0].height);
    EXPECT_EQ(bands[1].height, SampleReport::DetailHeight);
}

TEST(ReportEngine, NoRowsGivesOnePageOfHeadersAndFooters) {
    SampleReport report;
    report.setRows(test::sampleColumns(), {});
    ASSERT_TRUE(report.run());
    ASSERT_EQ(report.document().pageCount(), 1);
    // With no rows there are no group headers or details. Fields that need data print as empty
    // strings: the date range after the title and the average after PROMEDIO:.
    EXPECT_EQ(report.document().texts(0), (QStringList{"REPORTE DE PRUEBA", "", "NOMBRE", "MONTO",
                                                       "PROMEDIO:", "", "PAGINA:", "1", "DE:", "1"}));
}

TEST(ReportEngine, PictureKeepsItsImageOnceForEveryPage) {
    SampleReport report;
    QImage logo(48, 48, QImage::Format_RGB32);
    logo.fill(Qt::red);
    report.pageHeader().addPicture("LogCorp", {12000, 0, 1440, 1440}, logo);
    report.pageHeader().setHeight(1500);
    report.setRows(test::sampleColumns(), test::manyRows(120, 120));
    ASSERT_TRUE(report.run());
    ASSERT_GE(report.document().pageCount(), 2);
    const auto first = report.document().itemsOf(0, "LogCorp");
    const auto second = report.document().itemsOf(1, "LogCorp");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].kind, ReportDrawItem::Picture);
    // Both pages refer to the same image index, so the picture is stored once in the document
    // rather than once per page.
    EXPECT_EQ(first[0].data, second[0].data);
    EXPECT_EQ(report.document().image(int(first[0].data)).pixelColor(0, 0), QColor(Qt::red));
}

TEST(ReportEngine, PageCountIsEmptyUntilTheRunIsComplete) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::manyRows(200, 200));
    // Step-by-step layout. After one page the total-pages field is still blank, because the count
    // is not known until the last page is laid out.
    ASSERT_TRUE(report.start());
    ASSERT_TRUE(report.layoutNextPage());
    EXPECT_EQ(report.document().pageCount(), 1);
    EXPECT_FALSE(report.isComplete());
    QStringList texts = report.document().texts(0);
    EXPECT_EQ(texts.mid(texts.size() - 4), (QStringList{"PAGINA:", "1", "DE:", ""}));
    // Drain the remaining pages. layoutNextPage returns false once nothing is left.
    while (report.layoutNextPage()) {
    }
    EXPECT_TRUE(report.isComplete());
    texts = report.document().texts(0);
    // Completing the run fills in the total on pages laid out earlier.
    EXPECT_EQ(texts.last(), QString::number(report.document().pageCount()));
}

TEST(ReportEngine, CancelledRunKeepsItsPagesAndStaysIncomplete) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::manyRows(500, 500));
    ASSERT_TRUE(report.start());
    ASSERT_TRUE(report.layoutNextPage());
    ASSERT_TRUE(report.layoutNextPage());
    // Cancelling keeps the two laid-out pages and refuses further layout. The run-end hook is not
    // called.
    report.cancel();
    EXPECT_FALSE(report.isRunning());
    EXPECT_FALSE(report.isComplete());
    EXPECT_EQ(report.document().pageCount(), 2);
    EXPECT_FALSE(report.layoutNextPage());
    EXPECT_EQ(report.runEnds, 0);
}

TEST(ReportEngine, EndRunsOnceAndCallsTheHandler) {
    SampleReport report;
    int handled = 0;
    report.setEndHandler([&] { ++handled; });
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());
    report.end();
    report.end();
    // end runs its handler only on the first call. Later calls, including the one made through
    // closePreview, change nothing.
    report.closePreview(); // without a preview: ends the report, which has ended already
    EXPECT_EQ(report.reportEnds, 1);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(report.hasEnded());
}

TEST(ReportEngine, RunAgainWithoutPreviewLaysOutAFreshDocument) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());
    report.detail().setVisible(false);
    // runAgain starts over with the current section settings. Because the detail is now hidden,
    // the fresh document has no names.
    report.runAgain();
    EXPECT_EQ(report.runEnds, 2);
    EXPECT_FALSE(report.document().texts(0).contains("Ñandú"));
}

TEST(ReportEngine, ToolbarKeepsPrintAtIndexTwoAndOneButtonPerId) {
    Report report;
    const ReportToolbar& tools = report.toolbar();
    ASSERT_NE(tools.tool(ReportToolbar::PrintIndex), nullptr);
    EXPECT_EQ(tools.tool(ReportToolbar::PrintIndex)->id, ReportToolbar::Print);
    const int builtIn = tools.count();
    int clicks = 0;
    report.toolbar().addTool("excel", "Excel", [&] { ++clicks; });
    // Adding an id a second time replaces its handler rather than adding a button. The count grows
    // by two only once, and the trigger calls the later handler.
    report.toolbar().addTool("excel", "Excel", [&] { clicks += 10; });
    EXPECT_EQ(tools.count(), builtIn + 2); // a separator and the button
    report.toolbar().trigger("excel");
    EXPECT_EQ(clicks, 10);
    report.toolbar().setEnabled("excel", false);
    // A disabled tool ignores trigger, so the click count stays at 10.
    report.toolbar().trigger("excel");
    EXPECT_EQ(clicks, 10);
}

// ---------------------------------------------------------------------------------------------
// Rows from the data source

const QString Connection =
    "Provider=SQLOLEDB.1;Password=+-482915;Persist Security Info=True;User ID=nuv;"
    "Initial Catalog=BrevaliaOne;Data Source=sqlite:demo.sqlite;Network Library=dbmssocn";
const QString Command =
    "Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2024', @FECHA_FINAL='31-Jan-2024', @OPCION='W'";

TEST(ReportEngineData, ReadsItsRowsOnAConnectionOfItsOwn) {
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    // The recording gateway returns these column names and rows for this exact command text.
    gateway.answer(Command, {"grupo", "nombre", "monto"}, test::fourRows());
    SampleReport report;
    report.setDataSource(Connection, Command);
    ASSERT_TRUE(report.run());

    EXPECT_EQ(gateway.commandTexts("report"), QStringList{Command});
    ASSERT_EQ(gateway.opens().size(), 1);
    EXPECT_EQ(gateway.opens()[0].connectionString, Connection);
    EXPECT_EQ(gateway.opens()[0].channel, "report");
    EXPECT_FALSE(gateway.opens()[0].serverCursor);
    // The report opens its own "report" channel with a client-side cursor and a zero timeout. It
    // does not reuse the main connection.
    EXPECT_EQ(gateway.opens()[0].timeoutSeconds, 0);
    EXPECT_EQ(gateway.openCount(), 0); // closed once the rows are read
    // Once the rows are read, the report's connection is closed and the main database stays
    // closed.
    EXPECT_FALSE(db().isOpen());
    EXPECT_TRUE(report.document().texts(0).contains("1,234.50"));
    EXPECT_TRUE(ui.messages().isEmpty());

    // Every run reads the rows again.
    report.runAgain();
    // Each run queries again, so runAgain picks up current data.
    EXPECT_EQ(gateway.commandTexts("report"), (QStringList{Command, Command}));
}

TEST(ReportEngineData, FailuresAreShownAndTheRunIsAbandoned) {
    struct Case {
        bool failOpen;
        QString text;
    };
    const Case cases[] = {
        {true, "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."},
        {false, "Could not find stored procedure 'nuvGetFacturas'."},
    };
    // Whether the open fails or the command fails, the driver's text is shown verbatim in one
    // message titled Error. The run then stops before laying out any page, and the run-end hook is
    // not called.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        test::ScopedScriptedUi ui;
        test::ScopedRecordingGateway gateway;
        if (c.failOpen)
            gateway.failNextOpen(c.text);
        else
            gateway.failCommand(Command, c.text);
        SampleReport report;
        report.setDataSource(Connection, Command);
        EXPECT_FALSE(report.run());
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0].text, c.text);
        EXPECT_EQ(ui.messages()[0].title, "Error");
        EXPECT_FALSE(report.isRunning());
        EXPECT_FALSE(report.isComplete());
        EXPECT_EQ(report.document().pageCount(), 0);
        EXPECT_FALSE(report.layoutNextPage());
        EXPECT_EQ(report.runEnds, 0);
    }
}

} // namespace
} // namespace despachos
