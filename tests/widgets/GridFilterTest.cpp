#include "widgets/GridFilter.h"

#include "core/Format.h"
#include "widgets/CheckGridModel.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

using Kind = CheckGridModel::ColumnKind;

enum Col { ColMark, ColCliente, ColFecha, ColSerie, ColOther };

const QDate Today = QDate::currentDate();

// One row per case of the filters: texts with blanks and capitals, dates around today (as
// values and as text), marks.
struct GridRow {
    bool marked;
    const char* cliente;
    QVariant fecha;
    const char* serie;
};

class GridFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setColumns({{.heading = "Selecionar", .kind = Kind::Check},
                         {.heading = "Cliente"},
                         {.heading = "Fecha Entrega", .kind = Kind::Date, .format = "dd-MMM-yyyy"},
                         {.heading = "Serie"},
                         {.heading = "Otro", .kind = Kind::Other}});
        const GridRow rows[] = {
            {true, "  TIENDA NORTE  ", QDateTime(Today, QTime(9, 30)), "FA"},
            {false, "tienda norte", QDateTime(Today.addDays(-1), QTime(0, 0)), "FA"},
            {true, "TIENDA SUR", QDateTime(Today.addDays(1), QTime(0, 0)), "FB"},
            {false, "LA TIENDA NORTEÑA", Format(Today, "dd-MMM-yyyy"), "FB"},
            {false, "ABARROTES", QString("sin fecha"), "FC"},
        };
        grid.beginLoad(5);
        for (const GridRow& source : rows) {
            const int row = grid.appendRow();
            grid.setChecked(row, ColMark, source.marked);
            grid.setText(row, ColCliente, source.cliente);
            const QVariant fecha = source.fecha;
            grid.setValue(row, ColFecha, fecha, Format(fecha, "dd-MMM-yyyy"));
            grid.setText(row, ColSerie, source.serie);
            grid.setText(row, ColOther, "x");
        }
        grid.endLoad();
    }

    QList<int> visibleRows() const {
        QList<int> rows;
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (!grid.isRowHidden(row))
                rows.append(row);
        }
        return rows;
    }

    CheckGridModel grid;
};

struct FilterCase {
    const char* name;
    int column;
    ColumnFilter filter;
    QList<int> visible;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class GridFilterCases : public GridFilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(GridFilterCases, HidesTheRowsThatDoNotMatch) {
    const FilterCase& c = GetParam();
    const int before = grid.visibleRowCount();
    const int hidden = ApplyColumnFilter(grid, c.column, c.filter);
    EXPECT_EQ(visibleRows(), c.visible);
    EXPECT_EQ(hidden, before - int(c.visible.size()));
    // Whatever the kind and whatever was hidden, the column is marked as filtered.
    EXPECT_TRUE(grid.headerText(c.column).startsWith("[F]"));
}

ColumnFilter text(const char* value) {
    ColumnFilter filter;
    filter.text = value;
    return filter;
}

ColumnFilter dates(const QDate& from, const QDate& to) {
    ColumnFilter filter;
    filter.from = from;
    filter.to = to;
    return filter;
}

ColumnFilter check(CheckChoice choice) {
    ColumnFilter filter;
    filter.check = choice;
    return filter;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, GridFilterCases,
    ::testing::Values(
        // Case-sensitive, and the cell is trimmed: the word with blanks around it stays, the same
        // word in lower case goes; a cell holding the text inside a longer word stays.
        FilterCase{"TextIsCaseSensitiveAndTrimmed", ColCliente, text("TIENDA NORTE"), {0, 3}},
        FilterCase{"TextOfTheBoxIsTrimmedToo", ColCliente, text("  TIENDA NORTE "), {0, 3}},
        FilterCase{"TextAnywhereInTheCell", ColCliente, text("TIENDA"), {0, 2, 3}},
        FilterCase{"EmptyTextHidesNothing", ColCliente, text(""), {0, 1, 2, 3, 4}},
        FilterCase{"BlankTextHidesNothing", ColCliente, text("   "), {0, 1, 2, 3, 4}},
        // Both pickers left on today keep only today's rows, whatever their time, whether the
        // date came as a date or as text; a cell that is no date goes.
        FilterCase{"TodayToToday", ColFecha, dates(Today, Today), {0, 3}},
        FilterCase{"BothEndsIncluded", ColFecha, dates(Today.addDays(-1), Today.addDays(1)), {0, 1, 2, 3}},
        FilterCase{"RangeBeforeAnyDate", ColFecha, dates(Today.addDays(-30), Today.addDays(-20)), {}},
        FilterCase{"MarkedOnly", ColMark, check(CheckChoice::Checked), {0, 2}},
        FilterCase{"UnmarkedOnly", ColMark, check(CheckChoice::Unchecked), {1, 3, 4}},
        FilterCase{"NoChoiceHidesNothing", ColMark, check(CheckChoice::Neither), {0, 1, 2, 3, 4}},
        // A column of no known kind is never filtered.
        FilterCase{"OtherKindHidesNothing", ColOther, text("y"), {0, 1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<FilterCase>& param) { return std::string(param.param.name); });

TEST_F(GridFilterTest, MarkerIsAddedOnce) {
    ApplyColumnFilter(grid, ColCliente, text("TIENDA"));
    ApplyColumnFilter(grid, ColCliente, text("NORTE"));
    EXPECT_EQ(grid.headerText(ColCliente), "[F]Cliente");
    EXPECT_EQ(visibleRows(), (QList<int>{0, 3}));
}

TEST_F(GridFilterTest, RowsHiddenEarlierStayHidden) {
    ApplyColumnFilter(grid, ColSerie, text("FB"));
    ASSERT_EQ(visibleRows(), (QList<int>{2, 3}));
    // Rows 0 and 1 would match the dates, but an earlier filter hid them.
    ApplyColumnFilter(grid, ColFecha, dates(Today.addDays(-1), Today));
    EXPECT_EQ(visibleRows(), QList<int>{3});
    EXPECT_EQ(grid.headerText(ColSerie), "[F]Serie");
    EXPECT_EQ(grid.headerText(ColFecha), "[F]Fecha Entrega");
}

TEST_F(GridFilterTest, HiddenMarkedRowsStillCountAsMarked) {
    ApplyColumnFilter(grid, ColSerie, text("FA"));
    EXPECT_EQ(grid.checkedRows(ColMark), (QList<int>{0, 2}));
    EXPECT_EQ(grid.checkVisibleRows(ColMark), 2);
    EXPECT_EQ(grid.checkedRows(ColMark), (QList<int>{0, 1, 2}));
}

TEST_F(GridFilterTest, ClearingTakesTheMarkerOffEveryFilteredHeader) {
    ApplyColumnFilter(grid, ColSerie, text("FA"));
    ApplyColumnFilter(grid, ColMark, check(CheckChoice::Checked));
    grid.setHeaderText(ColOther, "Otro [F]");
    ClearFilterMarks(grid);
    EXPECT_EQ(grid.headerText(ColSerie), "Serie");
    EXPECT_EQ(grid.headerText(ColMark), "Selecionar");
    EXPECT_EQ(grid.headerText(ColCliente), "Cliente");
    EXPECT_EQ(grid.headerText(ColOther), "Otro [F]");
    // Clearing the markers shows no row again: the window reloads its grid for that.
    EXPECT_EQ(visibleRows(), QList<int>{0});
}

TEST_F(GridFilterTest, AColumnOutsideTheGridChangesNothing) {
    EXPECT_EQ(ApplyColumnFilter(grid, -1, text("TIENDA")), 0);
    EXPECT_EQ(ApplyColumnFilter(grid, 12, text("TIENDA")), 0);
    EXPECT_EQ(grid.visibleRowCount(), 5);
}

TEST_F(GridFilterTest, CellDatesComeFromValuesOrText) {
    EXPECT_EQ(CellDate(grid, 0, ColFecha), Today);
    EXPECT_EQ(CellDate(grid, 3, ColFecha), Today);
    EXPECT_FALSE(CellDate(grid, 4, ColFecha).isValid());
}

} // namespace
} // namespace despachos::test
