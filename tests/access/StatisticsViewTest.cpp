/*
 * Checks that the dispatch-score statistics view opens with its controls set up and asks nothing
 * of the database, the user or other processes. It checks both date fields' display, the captions
 * of the two buttons, and the export tool's tip and icon. It also shows and resizes the view
 * without any call being recorded.
 */
#include "AccessTestSupport.h"
#include "reports/frmRep_Estadistica.h"

#include <QDateEdit>
#include <QPushButton>
#include <QToolButton>

namespace despachos::test {
namespace {

// What the buttons do is tested with the view in tests/reports.
TEST_F(AccessTest, StatisticsViewOffersItsControlsAndOpensWithoutAskingTheDatabase) {
    frmRep_Estadistica& view = frmRep_Estadistica::instance();
    view.show();
    waitActive(&view);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Puntaje de Despachos"));

    for (const QString& name : {QStringLiteral("De"), QStringLiteral("A")}) {
        auto* date = control<QDateEdit>(&view, name);
        // 5 March 2021 must read "05-Mar-2021" in both De and A.
        date->setDate(QDate(2021, 3, 5));
        EXPECT_EQ(date->text(), QStringLiteral("05-Mar-2021")) << name.toStdString();
    }
    EXPECT_EQ(shownCaption(control<QPushButton>(&view, QStringLiteral("Cubo"))->text()),
              QStringLiteral("Cargar Cubo"));
    EXPECT_EQ(shownCaption(control<QPushButton>(&view, QStringLiteral("PrintPreviewButton"))->text()),
              QStringLiteral("Print Preview"));
    auto* exportButton = control<QToolButton>(&view, QStringLiteral("Exportar"));
    EXPECT_EQ(exportButton->toolTip(), QStringLiteral("Exportar a Excel"));
    EXPECT_FALSE(exportButton->icon().isNull());

    // The resize makes the view lay itself out, and settle lets that run before the recorders are
    // checked, so laying out must not query anything either.
    view.resize(900, 600);
    settle();
    EXPECT_TRUE(gateway.opens().isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(ui.processes().isEmpty());
    EXPECT_TRUE(view.isVisible());
}

} // namespace
} // namespace despachos::test
