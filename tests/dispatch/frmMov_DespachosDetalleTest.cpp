#include "dispatch/frmMov_DespachosDetalle.h"

#include "WindowTestSupport.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// The gateway matches its scripted answers against this text, so it must be the exact command sent
// for FA 1001.
const QString LinesCall = "Exec nuvGetDespachos @OPCION='O', @SERIE='FA', @NUMERO=1001";
// The order of the answer's columns; the rows in the cases below follow it.
const QStringList LineColumns{"CANTIDAD", "NETO", "IDARTICULO", "ARTICULO", "PRESENTACION", "BODEGA"};

// The assignment window, played by a window with a grid that keeps the focus.
class AssignmentStandIn : public AppWindow {
public:
    // Named like the assignment window, with a grid named "vsData", so the detail window finds the
    // same names it finds in the real caller.
    AssignmentStandIn() {
        setObjectName("frmMov_DespachosAdd");
        grid = new QLineEdit(this);
        grid->setObjectName("vsData");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        resize(400, 200);
    }

    QLineEdit* grid = nullptr;
};

class DetailWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        caller.show();
        ASSERT_TRUE(waitActive(&caller));
        caller.grid->setFocus();
        settle();
    }

    void TearDown() override {
        // Windows are gathered first and deleted through QPointer: deleting one can destroy
        // another, which is then null and skipped by delete.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &caller && qobject_cast<AppWindow*>(window))
                windows.append(window);
        }
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        caller.hide();
        settle();
    }

    // The header texts go in before opening, since the test of the header reads them from the
    // opened window.
    frmMov_DespachosDetalle& open(const QString& serie = "FA", qint64 numero = 1001) {
        frmMov_DespachosDetalle& detail = frmMov_DespachosDetalle::instance();
        detail.setInvoice(serie, numero, "TIENDA LA ESQUINA", "CENTRO DE DISTRIBUCION ZONA 12",
                          "5 CALLE 3-20 ZONA 1");
        caller.openChild(&detail);
        EXPECT_TRUE(waitActive(&detail));
        return detail;
    }

    static ReportList* lines(frmMov_DespachosDetalle& detail) {
        return control<ReportList>(&detail, "lvData");
    }

    ScopedScriptedUi ui;
    ScopedRecordingGateway gateway;
    AssignmentStandIn caller;
};

struct LinesCase {
    const char* name;
    QList<QVariantList> rows;
    QStringList shown;
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

class DetailLines : public DetailWindowTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(DetailLines, TheLinesAreFollowedByAnEmptyRowAndTheTotals) {
    const LinesCase& c = GetParam();
    gateway.answer(LinesCall, LineColumns, c.rows);
    frmMov_DespachosDetalle& detail = open();
    EXPECT_EQ(gateway.commandTexts(), QStringList{LinesCall});
    EXPECT_EQ(listRows(lines(detail)), c.shown);
}

// Article and presentation are joined by a space in one column, and the totals add the first two
// columns: 1 + 2.5 + 10 = 13.50 and 0.5 + 12.25 + 1500 = 1,512.75. With no lines, the empty row
// and zero totals are still shown.
INSTANTIATE_TEST_SUITE_P(
    Invoices, DetailLines,
    ::testing::Values(LinesCase{"ThreeLines",
                                {{1, 0.5, "A-100", "ACEITE VEGETAL", "GALON", "BODEGA CENTRAL"},
                                 {2.5, 12.25, "H-220", "HARINA", "QUINTAL", "BODEGA CENTRAL"},
                                 {10, 1500, "A-101", "AZUCAR", "LIBRA", "BODEGA NORTE"}},
                                {"1.00|0.50|A-100|ACEITE VEGETAL GALON|BODEGA CENTRAL",
                                 "2.50|12.25|H-220|HARINA QUINTAL|BODEGA CENTRAL",
                                 "10.00|1,500.00|A-101|AZUCAR LIBRA|BODEGA NORTE", "||||",
                                 "13.50|1,512.75||...TOTALES...|"}},
                      LinesCase{"NoLines", {}, {"||||", "0.00|0.00||...TOTALES...|"}}),
    [](const ::testing::TestParamInfo<LinesCase>& param) { return std::string(param.param.name); });

TEST_F(DetailWindowTest, TheHeaderShowsWhatTheAssignmentWrote) {
    frmMov_DespachosDetalle& detail = open();
    EXPECT_EQ(detail.windowTitle(), "Detalle de Factura");
    EXPECT_EQ(control<QLabel>(&detail, "Serie")->text(), "FA");
    EXPECT_EQ(control<QLabel>(&detail, "Numero")->text(), "1001");
    EXPECT_EQ(control<QLabel>(&detail, "Cliente")->text(), "TIENDA LA ESQUINA");
    EXPECT_EQ(control<QLabel>(&detail, "Emitida")->text(), "CENTRO DE DISTRIBUCION ZONA 12");
    EXPECT_EQ(control<QLabel>(&detail, "Entrega")->text(), "5 CALLE 3-20 ZONA 1");
    ReportList* list = lines(detail);
    ASSERT_EQ(list->columnCount(), 5);
    const QStringList headers{"Cantidad", "Peso Neto", "Codigo", "Articulo", "Bodega"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(list->headerItem()->text(column), headers[column]);
    // The caller is disabled while the detail is open.
    EXPECT_FALSE(caller.isEnabled());
}

TEST_F(DetailWindowTest, AnApostropheInTheSeriesCannotBreakTheCommand) {
    open("F'A", 77);
    // The apostrophe is doubled inside the quotes, so "F'A" travels as 'F''A'.
    EXPECT_EQ(gateway.commandTexts(),
              QStringList{"Exec nuvGetDespachos @OPCION='O', @SERIE='F''A', @NUMERO=77"});
}

TEST_F(DetailWindowTest, EveryActivationReadsTheLinesAfresh) {
    gateway.answer(LinesCall, LineColumns, {{1, 1, "A-100", "ACEITE", "GALON", "BODEGA"}});
    frmMov_DespachosDetalle& detail = open();
    ASSERT_EQ(lines(detail)->rowCount(), 3);

    gateway.answer(
        LinesCall, LineColumns,
        {{1, 1, "A-100", "ACEITE", "GALON", "BODEGA"}, {2, 2, "A-101", "AZUCAR", "LIBRA", "BODEGA"}});
    AssignmentStandIn other;
    // Opening another child and closing it activates the detail again, and that activation
    // triggers the second reading.
    detail.openChild(&other);
    ASSERT_TRUE(waitActive(&other));
    other.close();
    ASSERT_TRUE(waitActive(&detail));
    EXPECT_EQ(gateway.commandTexts(), (QStringList{LinesCall, LinesCall}));
    // The totals start again from zero.
    EXPECT_EQ(listRows(lines(detail)).last(), "3.00|3.00||...TOTALES...|");
    EXPECT_EQ(lines(detail)->rowCount(), 4);
}

TEST_F(DetailWindowTest, AFailedReadingShowsNoTotals) {
    gateway.failCommand(LinesCall, "La factura FA-1001 no existe.");
    frmMov_DespachosDetalle& detail = open();
    // The gateway's error text is shown as it comes. The list is left empty, without an empty row
    // or totals, and gateway.openCount() is back to 0.
    EXPECT_EQ(ui.messageTexts(), QStringList{"La factura FA-1001 no existe."});
    EXPECT_EQ(lines(detail)->rowCount(), 0);
    EXPECT_EQ(gateway.openCount(), 0);
}

TEST_F(DetailWindowTest, EscAnywhereGivesTheAssignmentBack) {
    frmMov_DespachosDetalle& detail = open();
    // pressKey sends the key to whatever holds the focus; Escape closes the detail from there and
    // re-enables the caller with its grid focused again.
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(detail.isVisible());
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_TRUE(waitActive(&caller));
    EXPECT_EQ(QApplication::focusWidget(), caller.grid);
}

} // namespace
} // namespace despachos::test
