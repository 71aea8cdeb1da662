#pragma once

// A small layout with every kind of section, used by the report engine, renderer and preview
// tests: landscape, its own margins, a report header, page header and footer with "PAGINA:" n
// "DE:" m, a group on GRUPO with a sum in its footer, a detail with a formatted amount over a
// shaded band that alternates white and light grey, and an average in the report footer.

#include "HostTool.h"
#include "printing/Report.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <vector>

namespace despachos::test {

class SampleReport : public Report {
public:
    static constexpr int Left = 720;
    static constexpr int Top = 720;
    static constexpr int Right = 360;
    static constexpr int Bottom = 540;
    static constexpr int ReportHeaderHeight = 600;
    static constexpr int PageHeaderHeight = 300;
    static constexpr int GroupHeaderHeight = 280;
    static constexpr int GroupFooterHeight = 300;
    static constexpr int DetailHeight = 260;
    static constexpr int PageFooterHeight = 300;

    SampleReport() {
        setOrientation(QPageLayout::Landscape);
        setMargins(Left, Top, Right, Bottom);
        setTitle(QStringLiteral("Reporte de prueba"));

        reportHeader().setHeight(ReportHeaderHeight);
        reportHeader().addLabel("lTitulo", "REPORTE DE PRUEBA", {0, 0, 6000, 400}).setPointSize(14).setBold();
        reportHeader().addLabel("lRangos", QString(), {0, 400, 6000, 200});

        pageHeader().setHeight(PageHeaderHeight);
        pageHeader().addLabel("hNombre", "NOMBRE", {0, 0, 3000, 240});
        pageHeader().addLabel("hMonto", "MONTO", {3000, 0, 1500, 240}).setAlignment(Qt::AlignRight);
        pageHeader().addLine("lnEncabezado", 0, 280, printWidth(), 280);

        addGroup("ghGrupo", "gfGrupo", "GRUPO");
        groupHeader().setHeight(GroupHeaderHeight);
        groupHeader().addLabel("lGrupo", "GRUPO:", {0, 0, 900, 240});
        groupHeader().addField("GRUPO", "GRUPO", {900, 0, 2000, 240});
        groupFooter().setHeight(GroupFooterHeight);
        groupFooter().addSummary("sGrupo", "MONTO", SummaryFunction::Sum, {3000, 0, 1500, 240}, "#,##0.00");

        detail().setHeight(DetailHeight);
        detail().addShape("shBack", {0, 0, printWidth(), DetailHeight}, QColor(0xE0E0E0));
        detail().addField("NOMBRE", "NOMBRE", {0, 0, 3000, 240});
        detail().addField("MONTO", "MONTO", {3000, 0, 1500, 240}, "#,##0.00").setAlignment(Qt::AlignRight);

        pageFooter().setHeight(PageFooterHeight);
        pageFooter().addLabel("lPagina", "PAGINA:", {0, 0, 900, 240});
        pageFooter().addPageNumber("nPagina", {900, 0, 500, 240});
        pageFooter().addLabel("lDe", "DE:", {1400, 0, 500, 240});
        pageFooter().addPageCount("nPaginas", {1900, 0, 500, 240});

        reportFooter().setHeight(300);
        reportFooter().addLabel("lPromedio", "PROMEDIO:", {0, 0, 2000, 240});
        reportFooter().addSummary("sPromedio", "MONTO", SummaryFunction::Average, {3000, 0, 1500, 240},
                                  "#,##0");
    }

    // Page body limits of this layout.
    int bodyBottom() const { return pageSize().height() - Bottom - PageFooterHeight; }

    bool disablePrint = false;
    bool addExcel = false;
    int pageStarts = 0;
    int runEnds = 0;
    int reportEnds = 0;
    int excelClicks = 0;
    // The most pages and rows the run held as a page began (the new page counted).
    int mostPagesHeld = 0;
    int mostRowsHeld = 0;
    std::vector<int> detailRows;
    QStringList detailNames;

protected:
    void onReportStart() override {
        pageStarts = 0;
        mostPagesHeld = 0;
        mostRowsHeld = 0;
        detailRows.clear();
        detailNames.clear();
        if (disablePrint)
            toolbar().setEnabled(ReportToolbar::PrintIndex, false);
        if (addExcel) {
            toolbar().addTool("excel", "Excel", [this] {
                ++excelClicks;
                runAgain();
            });
        }
    }
    void onPageStart(int) override {
        ++pageStarts;
        mostPagesHeld = std::max(mostPagesHeld, document().heldPages());
        mostRowsHeld = std::max(mostRowsHeld, rowsHeld());
    }
    void onBeforeDetail(const ReportRow& row) override {
        ReportControl* back = control("shBack");
        back->setBackColor(back->backColor() == QColor(Qt::white) ? QColor(0xE0E0E0) : QColor(Qt::white));
        detailRows.push_back(row.index());
        detailNames.append(row.text("nombre")); // names without regard to case
    }
    void onRunEnd() override { ++runEnds; }
    void onReportEnd() override { ++reportEnds; }
};

inline QStringList sampleColumns() {
    return {"GRUPO", "NOMBRE", "MONTO"};
}

// Two groups of two rows.
inline QList<QVariantList> fourRows() {
    return {{"A", "Ñandú", 1234.5}, {"A", "O'Brien", 20}, {"B", "Cliente 3", 30}, {"B", "Cliente 4", 41.5}};
}

// `count` rows in groups of `groupSize`.
inline QList<QVariantList> manyRows(int count, int groupSize) {
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("G%1").arg(i / groupSize, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Cliente %1").arg(i), double(i)});
    return rows;
}

} // namespace despachos::test
