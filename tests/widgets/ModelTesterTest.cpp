// Every model the windows show goes through Qt's model tester in fatal mode while the windows'
// own operations run on it: a broken signal, row count or index aborts the test program.

#include "WidgetsTestSupport.h"
#include "core/DbGateway.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DropDown.h"
#include "widgets/GridFilter.h"
#include "widgets/ReportList.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

using Kind = CheckGridModel::ColumnKind;
using Mode = QAbstractItemModelTester::FailureReportingMode;

// Six grid columns: a hidden key, a check column with no field, two plain fields, a date shown as
// dd-MMM-yyyy, and the customer name, which is column 5.
QList<CheckGridModel::Column> columns() {
    return {
        {.heading = "IdCliente", .field = "IdCliente", .hidden = true},
        {.heading = "Selecionar", .kind = Kind::Check},
        {.heading = "Serie", .field = "Serie"},
        {.heading = "Numero", .field = "Numero"},
        {.heading = "Fecha", .kind = Kind::Date, .field = "Fecha", .format = "dd-MMM-yyyy"},
        {.heading = "Cliente", .field = "TNombre"},
    };
}

// Builds count rows whose fields repeat on short cycles: seven customer keys, alternating series,
// numbers from 1000, days 1 to 28 of March. A COLOR value goes on rows whose index is not a
// multiple of 3; the others, row 0 included, get null.
RowSet rows(int count) {
    QList<QVariantList> values;
    for (int i = 0; i < count; ++i)
        values.append({QStringLiteral("C%1").arg(i % 7), i % 2 ? "FA" : "FB", 1000 + i,
                       QDateTime(QDate(2024, 3, 1 + i % 28), QTime(0, 0)),
                       QStringLiteral("CLIENTE %1").arg(i), i % 3 ? QVariant(12648447) : QVariant()});
    return RowSet({"IdCliente", "Serie", "Numero", "Fecha", "TNombre", "COLOR"}, values);
}

TEST(ModelTesterTest, TheCheckGridAndItsViewModelHoldUpThroughLoadsMarksAndFilters) {
    CheckGrid grid;
    CheckGridModel& model = *grid.gridModel();
    // One tester watches the source model and one watches the model the grid view shows, so both
    // must stay consistent through every change below.
    QAbstractItemModelTester sourceTester(&model, Mode::Fatal);
    QAbstractItemModelTester viewTester(grid.model(), Mode::Fatal);
    model.setColumns(columns());
    grid.resize(600, 300);
    grid.show();

    // Loads of 0, 1, 40 and then 3 rows, each after clearRows, cover an empty model, a single row,
    // growth and shrinking.
    for (int count : {0, 1, 40, 3}) {
        model.clearRows();
        RowSet loaded = rows(count);
        model.loadRows(loaded, "COLOR");
        EXPECT_EQ(model.rowCount(), count);
    }
    // Row 0 is set and row 2 is toggled from unchecked in the check column, so rows 0 and 2 end up
    // checked.
    model.setChecked(0, 1, true);
    model.toggleChecked(2, 1);
    EXPECT_EQ(model.checkedRows(1), (QList<int>{0, 2}));

    RowSet many = rows(40);
    model.clearRows();
    model.loadRows(many, "COLOR");
    ColumnFilter text;
    text.text = "CLIENTE 1";
    // Filters the customer column by text. The view model must then report exactly the visible
    // rows, fewer than the 40 loaded, and checking the visible rows must check each one of them.
    ApplyColumnFilter(model, 5, text);
    EXPECT_EQ(grid.model()->rowCount(), model.visibleRowCount());
    EXPECT_LT(model.visibleRowCount(), 40);
    EXPECT_EQ(model.checkVisibleRows(1), model.visibleRowCount());
    // Hiding the even rows and then showing every row must bring the view back to all 40.
    model.hideRowsWhere([](int row) { return row % 2 == 0; });
    model.showAllRows();
    EXPECT_EQ(grid.model()->rowCount(), 40);
    ClearFilterMarks(model);
    model.clearRows();
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST(ModelTesterTest, TheReportListHoldsUpThroughFillsRemovalsAndClears) {
    ReportList list;
    QAbstractItemModelTester tester(list.model(), Mode::Fatal);
    list.setColumns({"Numero", "Fecha", "Piloto"});
    for (int i = 0; i < 25; ++i)
        list.addRow({QString::number(i), "01-Mar-2024", QStringLiteral("PILOTO %1").arg(i)});
    // Removing the selected row and then the first row takes 25 rows down to 23 while the tester
    // watches; the cleared list must then accept a new row.
    list.selectRow(10);
    list.removeRow(10);
    list.removeRow(0);
    EXPECT_EQ(list.rowCount(), 23);
    list.clearRows();
    list.addRow({"1", "", ""});
    EXPECT_EQ(list.rowCount(), 1);
}

TEST(ModelTesterTest, TheDropDownHoldsUpThroughEntriesAndChoices) {
    DropDown list;
    QAbstractItemModelTester tester(list.model(), Mode::Fatal);
    // The entries include an empty text with key 0 and one entry given without a key, before the
    // tests choose an entry by key and clear the list.
    list.addEntry("", "0");
    for (int i = 1; i <= 12; ++i)
        list.addEntry(QStringLiteral("CENTRO %1").arg(i), QString::number(i));
    list.addEntry({"SIN CLAVE"});
    EXPECT_TRUE(list.setCurrentKey("7"));
    EXPECT_EQ(list.currentKey(), "7");
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

} // namespace
} // namespace despachos::test
