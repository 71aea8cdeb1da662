/*
 * Tests the filter dialog the assignment window opens on a grid cell. Filtrar disables the window
 * and enables only the tab for the column's kind, date, text or mark, or all three for the fixed
 * column. It fills that tab from the cell. Applying hides the rows that do not match, leaves
 * hidden any rows earlier filters hid, and marks the column header with [F]. Salir and Esc hide
 * nothing. Either way the window is handed back enabled and active.
 */
#include "lookups/zFiltro.h"

#include "../dispatch/AssignmentWindowSupport.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace despachos::test {
namespace {

using namespace assignment;

class FilterDialogTest : public AssignmentWindowTest {
protected:
    // The assignment window's "Aplicar Filtro" on the cell under the mouse.
    zFiltro& openFilter(int column, int row) {
        // The target is the grid, a column and a row; row -1 is the header row and column -1 the
        // fixed column.
        zFiltro::Filtrar(&window, {window.vsData, column, row});
        zFiltro& dialog = zFiltro::instance();
        EXPECT_TRUE(waitActive(&dialog));
        return dialog;
    }

    static QList<bool> enabledTabs(zFiltro& dialog) {
        auto* tabs = control<QTabWidget>(&dialog, "SSTab1");
        // Tab order is dates, text, mark, as the expected lists read.
        return {tabs->isTabEnabled(0), tabs->isTabEnabled(1), tabs->isTabEnabled(2)};
    }

    static void filtrar(zFiltro& dialog) {
        control<QPushButton>(&dialog, "btActualizar")->click();
        settle();
    }
};

TEST_F(FilterDialogTest, ATextColumnFiltersCaseSensitiveOnTrimmedCells) {
    zFiltro& dialog = openFilter(ColCliente, 3);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(enabledTabs(dialog), (QList<bool>{false, true, false}));
    EXPECT_EQ(control<QTabWidget>(&dialog, "SSTab1")->currentIndex(), 1);
    auto* text = control<QLineEdit>(&dialog, "Texto");
    // The text of the cell the filter was asked on.
    EXPECT_EQ(text->text(), "TIENDA SUR");
    EXPECT_EQ(QApplication::focusWidget(), text);
    // Matching is exact and case-sensitive on the trimmed cell: "TIENDA NORTE" keeps row 0 but not
    // row 1, whose client reads "tienda norte".
    text->setText("TIENDA NORTE");
    filtrar(dialog);
    EXPECT_EQ(visibleRows(), QList<int>{0});
    EXPECT_EQ(window.grid().headerText(ColCliente), "[F]Cliente");
    expectAssignmentBack(&dialog);
}

TEST_F(FilterDialogTest, OnTheHeaderRowTheTextComesFromTheCurrentCell) {
    ASSERT_TRUE(window.vsData->setCurrentCell(2, ColSerie));
    zFiltro& dialog = openFilter(ColCliente, -1);
    // Asked on the header row, the text comes from the grid's current cell, row 2 of Serie, not
    // from the clicked column.
    EXPECT_EQ(control<QLineEdit>(&dialog, "Texto")->text(), "FB");
}

TEST_F(FilterDialogTest, ADateColumnStartsOnTodayAndKeepsTodaysRows) {
    zFiltro& dialog = openFilter(ColFecha, 1);
    EXPECT_EQ(enabledTabs(dialog), (QList<bool>{true, false, false}));
    EXPECT_EQ(control<QDateEdit>(&dialog, "fInicial")->date(), QDate::currentDate());
    EXPECT_EQ(control<QDateEdit>(&dialog, "fFinal")->date(), QDate::currentDate());
    EXPECT_TRUE(control<QLineEdit>(&dialog, "Texto")->text().isEmpty());
    filtrar(dialog);
    // Rows 0 and 2 carry today's date in the fixture, so the range today to today keeps them.
    EXPECT_EQ(visibleRows(), (QList<int>{0, 2}));
    EXPECT_EQ(window.grid().headerText(ColFecha), "[F]Fecha Emision");
    expectAssignmentBack(&dialog);
}

TEST_F(FilterDialogTest, AMarkColumnKeepsTheChosenState) {
    window.grid().setChecked(1, ColSeleccionar, true);
    window.grid().setChecked(2, ColSeleccionar, true);
    zFiltro& first = openFilter(ColSeleccionar, 0);
    EXPECT_EQ(enabledTabs(first), (QList<bool>{false, false, true}));
    // opF keeps unmarked rows: rows 1 and 2 were marked, so rows 0 and 3 stay.
    control<QRadioButton>(&first, "opF")->click();
    filtrar(first);
    EXPECT_EQ(visibleRows(), (QList<int>{0, 3}));
    // A fresh opening has neither choice; without one nothing more is hidden, yet the header
    // keeps its single marker.
    zFiltro& second = openFilter(ColSeleccionar, 0);
    EXPECT_FALSE(control<QRadioButton>(&second, "opT")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(&second, "opF")->isChecked());
    filtrar(second);
    EXPECT_EQ(visibleRows(), (QList<int>{0, 3}));
    EXPECT_EQ(window.grid().headerText(ColSeleccionar), "[F]Selecionar");
}

TEST_F(FilterDialogTest, AnEarlierFiltersRowsStayHidden) {
    zFiltro& bySeries = openFilter(ColSerie, 2);
    // The series prefilled from row 2 keeps rows 2 and 3.
    filtrar(bySeries);
    ASSERT_EQ(visibleRows(), (QList<int>{2, 3}));
    zFiltro& byDate = openFilter(ColFecha, 2);
    control<QDateEdit>(&byDate, "fInicial")->setDate(QDate::currentDate().addDays(-1));
    filtrar(byDate);
    // Row 1 is of yesterday, but the series filter hid it already.
    EXPECT_EQ(visibleRows(), QList<int>{2});
    EXPECT_EQ(window.grid().headerText(ColSerie), "[F]Serie");
    EXPECT_EQ(window.grid().headerText(ColFecha), "[F]Fecha Emision");
}

TEST_F(FilterDialogTest, TheFixedColumnOffersEveryTabAndHidesNothing) {
    zFiltro& dialog = openFilter(-1, 1);
    EXPECT_EQ(enabledTabs(dialog), (QList<bool>{true, true, true}));
    filtrar(dialog);
    EXPECT_EQ(window.grid().visibleRowCount(), 4);
    expectAssignmentBack(&dialog);
}

TEST_F(FilterDialogTest, SalirAndEscLeaveTheGridAsItWas) {
    zFiltro& dialog = openFilter(ColCliente, 0);
    control<QPushButton>(&dialog, "btRegresar")->click();
    settle();
    // Neither rows nor header change when the dialog is left without filtering.
    EXPECT_EQ(window.grid().visibleRowCount(), 4);
    EXPECT_EQ(window.grid().headerText(ColCliente), "Cliente");
    expectAssignmentBack(&dialog);

    zFiltro& again = openFilter(ColCliente, 0);
    ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(&again, "Texto"));
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(window.grid().visibleRowCount(), 4);
    expectAssignmentBack(&again);
}

TEST_F(FilterDialogTest, EnterInTheTextFilters) {
    zFiltro& dialog = openFilter(ColCliente, 1);
    auto* text = control<QLineEdit>(&dialog, "Texto");
    // Row 1's client is lower case, and the box shows it as stored.
    ASSERT_EQ(text->text(), "tienda norte");
    ASSERT_EQ(QApplication::focusWidget(), text);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(visibleRows(), QList<int>{1});
    expectAssignmentBack(&dialog);
}

TEST_F(FilterDialogTest, ACallerThatOnlyDisabledItselfIsGivenBack) {
    zFiltro& dialog = zFiltro::instance();
    // setTarget and show, bypassing Filtrar, still disable the window; filtering on row 0's series
    // keeps rows 0 and 1 and hands the window back.
    dialog.setTarget(&window, {window.vsData, ColSerie, 0});
    dialog.show();
    ASSERT_TRUE(waitActive(&dialog));
    EXPECT_FALSE(window.isEnabled());
    filtrar(dialog);
    EXPECT_EQ(visibleRows(), (QList<int>{0, 1}));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(waitActive(&window));
}

} // namespace
} // namespace despachos::test
