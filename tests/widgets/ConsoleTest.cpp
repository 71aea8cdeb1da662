/*
 * Tests a console window over the distribution centres, run once with a list body and once with a
 * grid body. CentresConsole re-exports the console's protected members and adds pick, rows and
 * key, which read whichever body exists. The first test checks that each listing keeps the user's
 * row current, that a row asked for wins for one listing only, and that a vanished record leaves
 * the first row current. The second test builds a toolbar, centre selector, search box and buttons
 * from tables. It then checks their state, their actions and the Tab order.
 */
#include "widgets/Console.h"

#include "WidgetsTestSupport.h"
#include "core/CatalogCalls.h"
#include "widgets/DropDown.h"
#include "widgets/RecordGrid.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

using namespace Qt::StringLiterals;

// A console over the distribution centres, listed on every take-over, the code out of sight.
class CentresConsole : public Console {
public:
    // Column 0 carries the hidden IdCD key that key() reads and pick() matches; column 1 shows the
    // centre's name.
    explicit CentresConsole(Body body)
        : Console(u"CentresConsole"_s, u"Centros"_s, body, Listing::OnTakeOver,
                  {{.heading = u"Codigo"_s, .field = u"IdCD"_s, .hidden = true},
                   {u"Centro"_s, u"CentroDespacho"_s}},
                  [] { return DespachosCDCalls::Centres(); }) {}

    using Console::addButtons;
    using Console::addCentreSelector;
    using Console::addSearchBox;
    using Console::addToolbar;
    using Console::selectedId;
    using Console::selectedKey;
    using Console::selectOnNextListing;

    // Makes the row of the centre `code` current, as a click would.
    void pick(const QString& code) {
        // Every row is scanned without stopping at a match; a code that is not listed leaves the
        // current row as it was.
        for (int row = 0; row < rows(); ++row) {
            if (key(row) != code)
                continue;
            // A null lvData means the grid body is in use, and rows() and key() branch the same
            // way; the grid's current cell goes on column 1, the shown one.
            if (lvData)
                lvData->selectRow(row);
            else
                vsData->setCurrentCell(row, 1);
        }
    }
    int rows() const { return lvData ? lvData->rowCount() : vsData->rowCount(); }
    QString key(int row) const { return lvData ? lvData->rowText(row) : vsData->item(row, 0)->text(); }
};

class ConsoleTest : public WindowTest {};
class ConsoleBodyTest : public WindowTest, public ::testing::WithParamInterface<Console::Body> {};

TEST_P(ConsoleBodyTest, TheRowTheUserWasOnStaysCurrentOverEveryListing) {
    CentresConsole console(GetParam());
    ASSERT_TRUE(showActive(&console));
    // The demo data holds three centres, and showing the console lists them with the first row
    // current.
    ASSERT_EQ(console.rows(), 3);
    EXPECT_EQ(console.selectedKey(), "1");

    console.pick("2");
    // The listing is run again, and the user's row "2" must survive it.
    console.listar();
    EXPECT_EQ(console.rows(), 3);
    EXPECT_EQ(console.selectedKey(), "2");
    // The record is handed on as the number the database gave, not read back from the text.
    EXPECT_EQ(console.selectedId(), std::optional<qint64>(2));

    // A row asked for wins over the one the user was on, for the next listing only.
    console.selectOnNextListing("3");
    console.listar();
    EXPECT_EQ(console.selectedKey(), "3");
    // By now "3" is the user's own row, so it stays current here without any request.
    console.listar();
    EXPECT_EQ(console.selectedKey(), "3");

    // A record no longer listed leaves the first row current.
    ASSERT_TRUE(demo.sqlExec(
        "INSERT INTO CentrosDespacho (IdCD, CentroDespacho, Estado) VALUES (9, 'CD NUEVO', 'A')"));
    // The inserted centre 9 makes a fourth row, which is made current before it is deleted.
    console.listar();
    ASSERT_EQ(console.rows(), 4);
    console.pick("9");
    ASSERT_EQ(console.selectedKey(), "9");
    ASSERT_TRUE(demo.sqlExec("DELETE FROM CentrosDespacho WHERE IdCD = 9"));
    console.listar();
    EXPECT_EQ(console.rows(), 3);
    EXPECT_EQ(console.selectedKey(), "1");
    // Six listings in all: one on take-over when shown, plus five listar calls, each running the
    // same Centres call.
    EXPECT_EQ(commands(), QStringList(6, DespachosCDCalls::Centres()));
}

// The name generator gives the two instances readable suffixes, List and Grid.
INSTANTIATE_TEST_SUITE_P(Bodies, ConsoleBodyTest, ::testing::Values(Console::Body::List, Console::Body::Grid),
                         [](const auto& body) {
                             return std::string(body.param == Console::Body::List ? "List" : "Grid");
                         });

TEST_F(ConsoleTest, AConsolesToolbarAndButtonsComeFromTheirTablesAndTabGoesDownTheWindow) {
    int runs = 0;
    CentresConsole console(Console::Body::List);
    // Each tool is given as text, name, tip and action; the Filtro tool has no action, and the
    // check below expects it disabled.
    console.addToolbar(u"Toolbar1"_s, {{u"Nuevo"_s, u"N"_s, u"Adicionar"_s, [&runs] { ++runs; }},
                                       {u"Filtro"_s, u"F"_s, u"Sin filtro"_s, {}}});
    console.addCentreSelector();
    auto* search = new QLineEdit(&console);
    search->setObjectName(u"tConsulta"_s);
    console.addSearchBox(search);
    console.addButtons(
        {{.caption = u"Nuevo"_s, .name = u"cNuevo"_s, .action = [&runs] { ++runs; }},
         {.caption = u"Eliminar"_s, .name = u"cEliminar"_s, .tip = u"No"_s}},
        {{.caption = u"Salida"_s, .name = u"cSalida"_s, .action = [&console] { console.close(); }}});
    ASSERT_TRUE(showActive(&console));

    auto* toolbar = control<QToolBar>(&console, "Toolbar1");
    QStringList tools;
    for (QAction* action : toolbar->actions())
        tools.append(action->objectName() + "=" + action->text() + "|" + action->toolTip() + "|" +
                     (action->isEnabled() ? "on" : "off"));
    EXPECT_EQ(tools, QStringList({"N=Nuevo|Adicionar|on", "F=Filtro|Sin filtro|off"}));
    // The toolbar's Nuevo tool and the cNuevo button both add to the one counter, so one run each
    // gives 2.
    toolbar->actions().first()->trigger();
    control<QPushButton>(&console, "cNuevo")->click();
    EXPECT_EQ(runs, 2);
    // A button given no action is disabled but keeps its tip.
    EXPECT_FALSE(control<QPushButton>(&console, "cEliminar")->isEnabled());
    EXPECT_EQ(control<QPushButton>(&console, "cEliminar")->toolTip(), "No");

    // The selector, the search box, the rows, the enabled buttons from left to right, then the
    // toolbar's enabled tools.
    control<DropDown>(&console, "idCD")->setFocus();
    QStringList order;
    // Six Tab presses cover the six stops once; the disabled cEliminar and Filtro are skipped, and
    // the seventh stop wraps back to the selector.
    for (int step = 0; step < 6; ++step) {
        QWidget* focus = QApplication::focusWidget();
        auto* tool = qobject_cast<QToolButton*>(focus);
        // A toolbar button is identified by the name of its default action.
        order.append(tool && tool->defaultAction() ? "tool " + tool->defaultAction()->objectName()
                                                   : focus->objectName());
        pressKey(Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"idCD", "tConsulta", "lvData", "cNuevo", "cSalida", "tool N"}));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "idCD");
}

} // namespace
} // namespace despachos::test
