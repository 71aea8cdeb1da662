#include "widgets/CheckGrid.h"

#include "ScriptedUi.h"
#include "WidgetsTestSupport.h"
#include "core/DbGateway.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DbColor.h"

#include <QDateTime>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QStyle>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

using Kind = CheckGridModel::ColumnKind;

// Columns the way the invoice assignment describes its grid.
enum Col { ColIdCliente, ColSeleccionar, ColSerie, ColNumero, ColFecha, ColCliente };

QList<CheckGridModel::Column> invoiceColumns() {
    return {
        {.heading = "IdCliente", .field = "IdCliente", .hidden = true},
        {.heading = "Selecionar", .kind = Kind::Check},
        {.heading = "Serie", .field = "Serie"},
        {.heading = "Numero", .field = "Numero"},
        {.heading = "Fecha Emision",
         .kind = Kind::Date,
         .field = "Fecha",
         .format = "dd-MMM-yyyy",
         .alignment = Qt::AlignCenter},
        {.heading = "Cliente", .field = "TNombre"},
    };
}

QDateTime day(int year, int month, int dayOfMonth) {
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
}

RowSet invoiceRows() {
    return RowSet({"IdCliente", "Serie", "Numero", "Fecha", "TNombre", "COLOR"},
                  {
                      {"C001", "FA", 1001, day(2024, 3, 5), "TIENDA LA ESQUINA", 12648447},
                      {"C002", "FA", 1002, day(2024, 3, 6), "FERRETERIA EL MARTILLO", QVariant()},
                      {"C003", "FB", 77, day(2024, 3, 6), "ABARROTERIA SAN JUAN", 16769216},
                      {"C004", "FB", 78, QVariant(), "CLIENTE SIN FECHA", 255},
                  });
}

class CheckGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.resize(700, 300);
        model().setColumns(invoiceColumns());
        RowSet rows = invoiceRows();
        model().loadRows(rows, "COLOR");
    }

    CheckGridModel& model() { return *grid.gridModel(); }
    // Rows the view shows, as the view's own model sees them.
    int shownRows() const { return grid.model()->rowCount(); }

    void click(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(grid.viewport(), button, Qt::NoModifier, grid.cellRect(row, column).center());
    }

    CheckGrid grid;
};

struct ColorCase {
    qint64 value;
    QColor expected;
};

void PrintTo(const ColorCase& c, std::ostream* os) {
    *os << c.value;
}

class ColorFromDbTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorFromDbTest, RedIsTheLowByte) {
    const QColor color = ColorFromDb(GetParam().value);
    EXPECT_EQ(color.isValid(), GetParam().expected.isValid());
    if (color.isValid()) {
        EXPECT_EQ(color.rgb(), GetParam().expected.rgb()) << color.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ColorFromDbTest,
    ::testing::Values(ColorCase{0, QColor(0, 0, 0)}, ColorCase{255, QColor(255, 0, 0)},
                      ColorCase{65280, QColor(0, 255, 0)}, ColorCase{16711680, QColor(0, 0, 255)},
                      // The legend: 2, 3, 4 and more than 4 pending invoices.
                      ColorCase{0xC0FFFF, QColor(255, 255, 192)}, ColorCase{0xC0FFC0, QColor(192, 255, 192)},
                      ColorCase{0xFFC0C0, QColor(192, 192, 255)}, ColorCase{0xC0E0FF, QColor(255, 224, 192)},
                      ColorCase{16777215, QColor(255, 255, 255)}, ColorCase{-1, QColor()},
                      ColorCase{0x1000000, QColor()}));

TEST_F(CheckGridTest, LoadFillsEveryColumnFromItsSource) {
    ASSERT_EQ(model().rowCount(), 4);
    EXPECT_EQ(model().text(0, ColIdCliente), "C001");
    EXPECT_EQ(model().text(0, ColSerie), "FA");
    EXPECT_EQ(model().text(0, ColNumero), "1001");
    EXPECT_EQ(model().text(2, ColFecha), "06-Mar-2024");
    EXPECT_EQ(model().text(1, ColCliente), "FERRETERIA EL MARTILLO");
    // The value stays what it was, under its own role; a missing date shows nothing.
    EXPECT_EQ(model().value(2, ColFecha).toDateTime(), day(2024, 3, 6));
    EXPECT_EQ(model().index(2, ColFecha).data(CheckGridModel::RawValueRole).toDateTime(), day(2024, 3, 6));
    EXPECT_TRUE(model().text(3, ColFecha).isEmpty());
    EXPECT_EQ(model().index(0, ColFecha).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    // Marks start unset and show as check boxes, not as text.
    EXPECT_FALSE(model().isChecked(0, ColSeleccionar));
    EXPECT_EQ(model().index(0, ColSeleccionar).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model().index(0, ColSeleccionar).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(model().index(0, ColSerie).data(Qt::CheckStateRole).isValid());
    // The key column is out of sight.
    EXPECT_TRUE(grid.isColumnHidden(ColIdCliente));
    EXPECT_FALSE(grid.isColumnHidden(ColSerie));
    EXPECT_EQ(model().headerData(ColFecha, Qt::Horizontal).toString(), "Fecha Emision");
}

TEST_F(CheckGridTest, EveryCellOfARowTakesTheRowColour) {
    for (int column = ColIdCliente; column <= ColCliente; ++column) {
        EXPECT_EQ(model().cellColor(0, column), QColor(255, 255, 192)) << column;
        EXPECT_EQ(model().cellColor(2, column), QColor(192, 224, 255)) << column;
        EXPECT_EQ(model().cellColor(3, column), QColor(255, 0, 0)) << column;
    }
    EXPECT_EQ(model().index(0, ColSerie).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
    // A row without a colour keeps the usual background instead of turning black.
    EXPECT_FALSE(model().cellColor(1, ColSerie).isValid());
    EXPECT_FALSE(model().index(1, ColSerie).data(Qt::BackgroundRole).isValid());
}

// Cells are read from the loaded result when first asked for: in any order, after the result
// itself is gone, from the row the reading stood on, and never over a value set by hand.
TEST(CheckGridModelLoad, CellsReadTheirRowInAnyOrder) {
    CheckGridModel model;
    model.setColumns(invoiceColumns());
    {
        RowSet rows = invoiceRows();
        rows.moveNext(); // the first row was read elsewhere
        ASSERT_EQ(model.loadRows(rows, "COLOR"), 3);
        EXPECT_TRUE(rows.eof());
    }
    EXPECT_EQ(model.text(2, ColCliente), "CLIENTE SIN FECHA");
    EXPECT_EQ(model.value(2, ColNumero), QVariant(78));
    EXPECT_EQ(model.text(2, ColFecha), "");
    EXPECT_EQ(model.index(0, ColCliente).data().toString(), "FERRETERIA EL MARTILLO");
    EXPECT_EQ(model.text(1, ColFecha), "06-Mar-2024");
    EXPECT_EQ(model.value(1, ColFecha), QVariant(day(2024, 3, 6)));
    EXPECT_EQ(model.text(0, ColIdCliente), "C002");
    // Colours come with the load, before any cell is read.
    EXPECT_FALSE(model.cellColor(0, ColSerie).isValid());
    EXPECT_EQ(model.cellColor(2, ColSerie), QColor(255, 0, 0));

    model.setText(1, ColSerie, "FX");
    EXPECT_EQ(model.text(1, ColSerie), "FX");
    EXPECT_EQ(model.value(1, ColSerie), QVariant("FX"));
    EXPECT_EQ(model.text(1, ColNumero), "77");

    // New columns forget the result.
    model.setColumns(invoiceColumns());
    EXPECT_EQ(model.rowCount(), 0);
    model.appendRow();
    EXPECT_TRUE(model.text(0, ColCliente).isEmpty());
}

// Rows that arrive as they are read (a server-side cursor) are all read at the load; when the
// connection fails halfway the failure is shown once and the rows read until then stay.
class BrokenCursor : public RowSource {
public:
    bool fetch(QVariantList* row, QString* error) override {
        if (m_next == 2) {
            *error = QStringLiteral("Se perdió la conexión con el servidor");
            return false;
        }
        *row = {QStringLiteral("C%1").arg(m_next), "FA", 100 + m_next, day(2024, 3, 5), "CLIENTE", 255};
        ++m_next;
        return true;
    }

private:
    int m_next = 0;
};

TEST(CheckGridModelLoad, AFailingCursorKeepsTheRowsReadUntilThen) {
    ScopedScriptedUi ui;
    CheckGridModel model;
    model.setColumns(invoiceColumns());
    RowSet rows({"IdCliente", "Serie", "Numero", "Fecha", "TNombre", "COLOR"},
                std::make_shared<BrokenCursor>());
    EXPECT_EQ(model.loadRows(rows, "COLOR"), 2);
    EXPECT_EQ(ui.messageTexts(), QStringList({"Se perdió la conexión con el servidor"}));
    EXPECT_EQ(model.text(1, ColNumero), "101");
    EXPECT_EQ(model.text(0, ColFecha), "05-Mar-2024");
    EXPECT_EQ(model.cellColor(1, ColCliente), QColor(255, 0, 0));
    EXPECT_EQ(ui.messageTexts().size(), 1);
}

// Dates are formatted by their column's pattern; values of one day at different times read the
// same under a day pattern and apart under one that shows the time.
TEST(CheckGridModelDates, EachValueReadsAsItsPatternShowsIt) {
    CheckGridModel model;
    model.setColumns(
        {{.heading = "Dia", .kind = Kind::Date, .field = "F", .format = "dd-MMM-yyyy"},
         {.heading = "Hora", .kind = Kind::Date, .field = "F", .format = "dd-mmm-yyyy hh:nn AMPM"},
         {.heading = "Sin formato", .field = "F"}});
    const QDate date(2024, 3, 5);
    RowSet rows({"F"}, {{QDateTime(date, QTime(0, 0))},
                        {QDateTime(date, QTime(13, 47, 10))},
                        {QDateTime(date, QTime(8, 5))},
                        {QDateTime(date.addDays(1), QTime(8, 5))},
                        {QVariant(date)},
                        {QVariant()}});
    ASSERT_EQ(model.loadRows(rows), 6);
    const QStringList days{"05-Mar-2024", "05-Mar-2024", "05-Mar-2024", "06-Mar-2024", "05-Mar-2024", ""};
    const QStringList times{"05-Mar-2024 12:00 AM", "05-Mar-2024 01:47 PM", "05-Mar-2024 08:05 AM",
                            "06-Mar-2024 08:05 AM", "05-Mar-2024 12:00 AM", ""};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(model.text(row, 0), days[row]) << row;
        EXPECT_EQ(model.text(row, 1), times[row]) << row;
    }
    EXPECT_EQ(model.value(1, 0), QVariant(QDateTime(date, QTime(13, 47, 10)))); // the value keeps its time
}

TEST_F(CheckGridTest, ViewsHearOneResetForAWholeLoad) {
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model(), &QAbstractItemModel::rowsInserted);
    RowSet rows = invoiceRows();
    EXPECT_EQ(model().loadRows(rows), 4);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(inserts.size(), 0);
    EXPECT_EQ(shownRows(), 4);
    // Loaded without a colour column, nothing is painted.
    EXPECT_FALSE(model().cellColor(0, ColSerie).isValid());
}

TEST_F(CheckGridTest, ReloadingForgetsMarksAndHiddenRows) {
    model().setChecked(1, ColSeleccionar, true);
    model().setRowHidden(2, true);
    RowSet rows = invoiceRows();
    model().loadRows(rows, "COLOR");
    EXPECT_TRUE(model().checkedRows(ColSeleccionar).isEmpty());
    EXPECT_EQ(model().hiddenRowCount(), 0);
    EXPECT_EQ(shownRows(), 4);
}

TEST_F(CheckGridTest, AClickOnACheckCellTogglesItsMark) {
    ASSERT_TRUE(showActive(&grid));
    QSignalSpy clicks(&grid, &CheckGrid::cellClicked);
    click(1, ColSeleccionar);
    EXPECT_TRUE(model().isChecked(1, ColSeleccionar));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), int(ColSeleccionar));
    click(1, ColSeleccionar);
    EXPECT_FALSE(model().isChecked(1, ColSeleccionar));
    // A click elsewhere moves the cursor and marks nothing.
    click(2, ColSerie);
    EXPECT_TRUE(model().checkedRows(ColSeleccionar).isEmpty());
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks.at(2).at(0).toInt(), 2);
    EXPECT_EQ(clicks.at(2).at(1).toInt(), int(ColSerie));
}

TEST_F(CheckGridTest, SpaceTogglesTheMarkUnderTheCursor) {
    ASSERT_TRUE(showActive(&grid));
    grid.setFocus();
    ASSERT_TRUE(grid.setCurrentCell(2, ColSeleccionar));
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(model().checkedRows(ColSeleccionar), QList<int>{2});
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_TRUE(model().checkedRows(ColSeleccionar).isEmpty());
    // On a text cell Space marks nothing.
    ASSERT_TRUE(grid.setCurrentCell(2, ColSerie));
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_TRUE(model().checkedRows(ColSeleccionar).isEmpty());
}

TEST_F(CheckGridTest, HiddenRowsLeaveTheViewButStayRowsOfTheGrid) {
    model().setChecked(1, ColSeleccionar, true);
    model().setChecked(3, ColSeleccionar, true);
    EXPECT_EQ(model().hideRowsWhere([this](int row) { return model().text(row, ColSerie) == "FA"; }), 2);
    EXPECT_TRUE(model().isRowHidden(0));
    EXPECT_TRUE(model().isRowHidden(1));
    EXPECT_EQ(shownRows(), 2);
    EXPECT_EQ(model().rowCount(), 4);
    EXPECT_EQ(model().visibleRowCount(), 2);
    // Marks of hidden rows still count.
    EXPECT_EQ(model().checkedRows(ColSeleccionar), (QList<int>{1, 3}));
    // Marking every row marks only the rows in sight.
    EXPECT_EQ(model().checkVisibleRows(ColSeleccionar), 2);
    EXPECT_EQ(model().checkedRows(ColSeleccionar), (QList<int>{1, 2, 3}));
    EXPECT_FALSE(model().isChecked(0, ColSeleccionar));
    // A hidden row cannot take the cursor; the others keep their own numbers.
    EXPECT_FALSE(grid.setCurrentCell(0, ColSerie));
    ASSERT_TRUE(grid.setCurrentCell(3, ColCliente));
    EXPECT_EQ(grid.currentRow(), 3);
    model().showAllRows();
    EXPECT_EQ(shownRows(), 4);
}

TEST_F(CheckGridTest, RightButtonReportsTheCellOfTheModel) {
    ASSERT_TRUE(showActive(&grid));
    model().setRowHidden(0, true);
    settle();
    QSignalSpy released(&grid, &CheckGrid::rightButtonReleased);
    click(2, ColCliente, Qt::RightButton);
    const QHeaderView* header = grid.horizontalHeader();
    const QPoint onHeader(header->sectionViewportPosition(ColNumero) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::RightButton, Qt::NoModifier, onHeader);
    ASSERT_EQ(released.size(), 2);
    EXPECT_EQ(released.at(0).at(0).toInt(), 2);
    EXPECT_EQ(released.at(0).at(1).toInt(), int(ColCliente));
    EXPECT_EQ(released.at(1).at(0).toInt(), -1);
    EXPECT_EQ(released.at(1).at(1).toInt(), int(ColNumero));
}

// The keyboard's way to the same menu: the Menu key or Shift+F10, on the cursor cell.
TEST_F(CheckGridTest, MenuKeyAndShiftF10ReportTheCursorCell) {
    ASSERT_TRUE(showActive(&grid));
    model().setRowHidden(0, true);
    ASSERT_TRUE(grid.setCurrentCell(2, ColCliente));
    grid.setFocus();
    settle();
    QSignalSpy released(&grid, &CheckGrid::rightButtonReleased);
    QTest::keyClick(&grid, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Menu);
    // F10 alone, or with another modifier, is the window's.
    QTest::keyClick(&grid, Qt::Key_F10);
    QTest::keyClick(&grid, Qt::Key_F10, Qt::ControlModifier);
    ASSERT_EQ(released.size(), 2);
    const QPoint corner = grid.viewport()->mapToGlobal(grid.cellRect(2, ColCliente).bottomLeft());
    for (const QList<QVariant>& signal : released) {
        EXPECT_EQ(signal.at(0).toInt(), 2);
        EXPECT_EQ(signal.at(1).toInt(), int(ColCliente));
        EXPECT_EQ(signal.at(2).toPoint(), corner);
    }
}

// Whatever colour the theme gives text, a row's own colour gets a text colour that reads on it.
TEST_F(CheckGridTest, ColouredCellsGetATextColourThatReadsOnThem) {
    for (int row = 0; row < model().rowCount(); ++row) {
        const QModelIndex cell = model().index(row, ColSerie);
        const QVariant background = cell.data(Qt::BackgroundRole);
        const QVariant text = cell.data(Qt::ForegroundRole);
        EXPECT_EQ(background.isValid(), text.isValid()) << row;
        if (background.isValid()) {
            EXPECT_GE(ContrastRatio(background.value<QColor>(), text.value<QColor>()), 4.5) << row;
        }
    }
    // On red, black reads 5.3:1 and white only 4:1.
    EXPECT_EQ(model().index(3, ColSerie).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_FALSE(model().index(1, ColSerie).data(Qt::ForegroundRole).isValid());
}

TEST_F(CheckGridTest, ColumnsAreSizedToTheirLongestTextAndHeader) {
    model().setText(0, ColCliente, "DISTRIBUIDORA INTERNACIONAL DE PRODUCTOS DEL NORTE");
    grid.autoSizeColumns();
    const QFontMetrics metrics(grid.font());
    EXPECT_GE(grid.columnWidth(ColCliente),
              metrics.horizontalAdvance("DISTRIBUIDORA INTERNACIONAL DE PRODUCTOS DEL NORTE"));
    EXPECT_GE(grid.columnWidth(ColFecha), grid.horizontalHeader()->sectionSizeHint(ColFecha));
    EXPECT_LT(grid.columnWidth(ColNumero), grid.columnWidth(ColCliente));
    EXPECT_TRUE(grid.isColumnHidden(ColIdCliente));
}

TEST_F(CheckGridTest, CellsOutsideTheGridReadAsEmpty) {
    EXPECT_TRUE(model().text(4, ColSerie).isEmpty());
    EXPECT_TRUE(model().text(0, 9).isEmpty());
    EXPECT_FALSE(model().value(-1, ColSerie).isValid());
    EXPECT_FALSE(model().isChecked(0, ColSerie));
    EXPECT_EQ(model().columnKind(-1), Kind::Other);
    EXPECT_EQ(model().columnKind(6), Kind::Other);
    model().setChecked(9, ColSeleccionar, true);
    model().setRowHidden(9, true);
    EXPECT_EQ(model().hiddenRowCount(), 0);
}

// The pixels of `image` that differ from those of `other` (or from `background`) by at least
// 3:1, the contrast a control's outline needs.
int pixelsApart(const QImage& image, const QImage& other) {
    int apart = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (ContrastRatio(image.pixelColor(x, y), other.pixelColor(x, y)) >= 3.0)
                ++apart;
        }
    }
    return apart;
}

// A tick and its box are drawn from the cell's colour, not the theme's: on a coloured row, an
// uncoloured one and a selected one, under a light, a dark and a high-contrast theme, the empty
// box stands out from its cell and a ticked box from its unticked twin, pixel for pixel.
TEST_F(CheckGridTest, TicksAndTheirBoxesReadOnEveryCellInEveryTheme) {
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {{"light", QApplication::style()->standardPalette()},
                  {"dark", DarkPalette()},
                  {"high contrast", HighContrastPalette()}};
    for (const auto& theme : themes) {
        const ThemeScope scope(theme.palette);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        for (const int row : {0, 1, 3}) {
            for (const bool selected : {false, true}) {
                const std::string where =
                    std::string(theme.name) + " row " + std::to_string(row) + (selected ? " selected" : "");
                grid.clearSelection();
                if (selected)
                    grid.setCurrentCell(row, ColSeleccionar);
                const QRect cell = grid.cellRect(row, ColSeleccionar);
                ASSERT_TRUE(cell.isValid()) << where;
                const auto render = [&](bool ticked) {
                    model().setChecked(row, ColSeleccionar, ticked);
                    return grid.viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
                };
                const QImage unticked = render(false);
                const QImage ticked = render(true);
                QImage plain(unticked.size(), QImage::Format_RGB32);
                // The cell's own colour, right of the box.
                plain.fill(unticked.pixelColor(unticked.width() - 5, unticked.height() / 2));
                EXPECT_GE(pixelsApart(unticked, plain), 20) << where;
                EXPECT_GE(pixelsApart(ticked, unticked), 12) << where;
            }
        }
        grid.hide();
    }
}

} // namespace
} // namespace despachos::test
