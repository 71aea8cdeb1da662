/*
 * Tests exporting lists and grids to Excel workbooks and reading the files back with the xlrd
 * helpers. ListSheet writes only shown rows and columns, in their shown order, and turns a column
 * into numbers or dates only when its values allow it. The tests also check that lists whose right
 * button is free get an "mnExportar" menu, and that Ctrl+E exports from any list. Failures are
 * covered too: a cancelled file question, an unwritable path and a list too long for a sheet.
 * ScopedScriptedUi gives the next file name and records message boxes. A fresh ListsWindow is
 * shown for each test and deleted in TearDown.
 */
#include "widgets/ListExport.h"

#include "WidgetsTestSupport.h"
#include "XlrdTestSupport.h"
#include "printing/XlsWriter.h"
#include "widgets/AppWindow.h"
#include "widgets/RecordGrid.h"
#include "widgets/ReportList.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Builds an expected date cell with 0 where the reader puts its day count. withoutDayCount drops
// that slot from both sides, so the 0 is never compared.
QJsonArray dateCell(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return {3, 0, QJsonArray{year, month, day, hour, minute, second}};
}

// A date cell read back, without its day count: [3, [year, month, day, hour, minute, second]].
QJsonArray withoutDayCount(const QJsonArray& cell) {
    // Kind 3 marks a date cell: for example {3, n, [2021,3,5,0,0,0]} becomes {3,
    // [2021,3,5,0,0,0]}. Cells of any other kind are returned unchanged.
    return cell[0].toInt() == 3 ? QJsonArray{3, cell[2]} : cell;
}

// A window with a plain list, a list whose right button the window keeps for a menu of its own,
// and a read-only grid.
class ListsWindow : public AppWindow {
public:
    ListsWindow() {
        setObjectName("frmListas");
        lvData = new ReportList(this);
        lvData->setObjectName("lvData");
        lvOwn = new ReportList(this);
        lvOwn->setObjectName("lvOwn");
        // This connection is what gives lvOwn's right button to the window: ownMenus counts each
        // press, and the tests expect no export menu there.
        connect(lvOwn, &ReportList::rightButtonPressed, this, [this] { ++ownMenus; });
        vsData = RecordGrid(this, {"Codigo", "Nombre"});
        AppendGridRow(vsData, {"P1", "JUAN PEREZ"});
        // Both lists get the same two rows, so an export of either gives three sheet rows: the
        // headings plus two.
        for (ReportList* list : {lvData, lvOwn}) {
            list->setColumns({"Numero", "Fecha"});
            list->addRow({"101", "05-Mar-2024"});
            list->addRow({"102", "06-Mar-2024"});
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(lvData);
        layout->addWidget(lvOwn);
        layout->addWidget(vsData);
        resize(400, 480);
    }

    ReportList* lvData = nullptr;
    ReportList* lvOwn = nullptr;
    QTableWidget* vsData = nullptr;
    int ownMenus = 0;
};

class ListExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every export in these tests writes into dir, so a failed temporary directory stops the
        // test here.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(showActive(window));
    }

    // The window is a raw pointer created by the fixture, so it is hidden and deleted here, before
    // settle runs.
    void TearDown() override {
        window->hide();
        delete window;
        settle();
    }

    // The point is in viewport coordinates, so the click falls in the item area below the header.
    static void rightClick(QAbstractItemView* list) { rightClickAt(list->viewport(), QPoint(30, 30)); }

    // The list gets focus first so Ctrl+E is delivered to that list.
    static void pressCtrlE(QAbstractItemView* list) {
        list->setFocus();
        settle();
        QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
        settle();
    }

    ScopedScriptedUi ui;
    QTemporaryDir dir;
    ListsWindow* window = new ListsWindow;
};

TEST_F(ListExportTest, TheRowsGoOutAsShownWithNumbersAndDatesInTheirOwnCells) {
    ReportList list;
    list.setColumns({"Clave", "Numero", "Codigo", "Fecha", "Momento", "Peso", "Mixto", "Nota"});
    list.addRow({"K1", "12313", "007", "05-Mar-2021", "05-Mar-2021 03:04:05 PM", "1,360.80", "12", "Ñandú"});
    list.addRow({"K2", "-4", "12", "28-Feb-2024", "", "0.50", "A-1", ""});
    list.addRow({"K3", "99", "1", "01-Jan-2020", "01-Jan-2020 12:00:00 AM", "1,000", "3", "oculta"});
    list.addRow({"K4", "1234567890123456", "", "15-Jun-1899", "31-Dec-2023 11:59:59 PM", "-0.25", "", "x"});
    list.setColumnHidden(0, true);
    // Moves "Nota" to visual position 1, just after the hidden "Clave", so it is the first shown
    // column.
    list.header()->moveSection(7, 1); // "Nota" shown first
    list.setRowHidden(2, QModelIndex(), true);

    const QString path = dir.filePath("lista.xls");
    QString error;
    ASSERT_TRUE(ListSheet(list).save(path, &error)) << qPrintable(error);
    const QJsonArray rows = readSheetWithXlrd(path);
    // Four rows are the headings plus K1, K2 and K4; the hidden K3 is left out.
    ASSERT_EQ(rows.size(), 4);
    const QList<QJsonArray> expected[] = {
        {textCell("Nota"), textCell("Numero"), textCell("Codigo"), textCell("Fecha"), textCell("Momento"),
         textCell("Peso"), textCell("Mixto")},
        // "007" keeps its zeros, so its whole column stays text; so does a column with "A-1".
        {textCell("Ñandú"), textCell("12313"), textCell("007"), dateCell(2021, 3, 5),
         dateCell(2021, 3, 5, 15, 4, 5), numberCell(1360.8), textCell("12")},
        {emptyCell(), textCell("-4"), textCell("12"), dateCell(2024, 2, 28), emptyCell(), numberCell(0.5),
         textCell("A-1")},
        // Sixteen digits are no exact number: the column stays text. A day Excel counts wrongly
        // keeps its text in a column of dates.
        {textCell("x"), textCell("1234567890123456"), emptyCell(), textCell("15-Jun-1899"),
         dateCell(2023, 12, 31, 23, 59, 59), numberCell(-0.25), emptyCell()},
    };
    // Date cells are compared without their day count on both sides.
    for (int row = 0; row < rows.size(); ++row) {
        const QJsonArray cells = rows[row].toArray();
        ASSERT_EQ(cells.size(), expected[row].size()) << "row " << row;
        for (int column = 0; column < cells.size(); ++column)
            EXPECT_EQ(withoutDayCount(cells[column].toArray()), withoutDayCount(expected[row][column]))
                << "row " << row << " column " << column;
    }
}

// Every value here reads as a number, so both columns become numbers, with "1,360.80" becoming
// 1360.8 once its comma is dropped.
TEST_F(ListExportTest, ANumberColumnHoldsNumbers) {
    ReportList list;
    list.setColumns({"Numero", "Peso"});
    list.addRow({"12313", "1,360.80"});
    list.addRow({"-4", "0"});
    const QString path = dir.filePath("numeros.xls");
    QString error;
    ASSERT_TRUE(ListSheet(list).save(path, &error)) << qPrintable(error);
    EXPECT_EQ(readSheetWithXlrd(path), (QJsonArray{QJsonArray{textCell("Numero"), textCell("Peso")},
                                                   QJsonArray{numberCell(12313), numberCell(1360.8)},
                                                   QJsonArray{numberCell(-4), numberCell(0)}}));
}

// lvData and vsData each get a one-entry menu with the Ctrl+E shortcut. lvOwn opens only the
// window's own menu: no export menu and no open popup.
TEST_F(ListExportTest, TheContextMenuOffersTheExportWhereTheRightButtonIsFree) {
    for (QAbstractItemView* list : QList<QAbstractItemView*>{window->lvData, window->vsData}) {
        SCOPED_TRACE(list->objectName().toStdString());
        rightClick(list);
        auto* menu = list->findChild<QMenu*>("mnExportar");
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Exportar a Excel…");
        EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        menu->hide();
        settle();
    }
    // The window's own menu opens, and nothing else.
    rightClick(window->lvOwn);
    EXPECT_EQ(window->ownMenus, 1);
    EXPECT_EQ(window->lvOwn->findChild<QMenu*>("mnExportar"), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ListExportTest, TheMenuEntryWritesTheWorkbook) {
    rightClick(window->vsData);
    auto* menu = window->vsData->findChild<QMenu*>("mnExportar");
    ASSERT_NE(menu, nullptr);
    // The name has no extension, and the workbook is read back from "pilotos.xls".
    ui.setNextFileName(dir.filePath("pilotos"));
    menu->actions()[0]->trigger();
    settle();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(readSheetWithXlrd(dir.filePath("pilotos.xls")),
              (QJsonArray{QJsonArray{textCell("Codigo"), textCell("Nombre")},
                          QJsonArray{textCell("P1"), textCell("JUAN PEREZ")}}));
}

// The export from lvOwn gives headings plus two rows, opens no window menu, and leaves focus on
// the list.
TEST_F(ListExportTest, CtrlEExportsEvenWhereTheRightButtonIsTheWindows) {
    ui.setNextFileName(dir.filePath("viajes.xls"));
    pressCtrlE(window->lvOwn);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(readSheetWithXlrd(dir.filePath("viajes.xls")).size(), 3);
    EXPECT_EQ(window->ownMenus, 0);
    EXPECT_EQ(QApplication::focusWidget(), window->lvOwn);
}

TEST_F(ListExportTest, ACancelledQuestionWritesNothingAndAFileThatCannotBeWrittenIsSaidSo) {
    pressCtrlE(window->lvData); // no name given: the dialog was cancelled
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // The folder does not exist, so the write fails. The error message names the path in native
    // separators, and no file is left behind.
    const QString path = dir.filePath("no-existe/lista.xls");
    ui.setNextFileName(path);
    pressCtrlE(window->lvData);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].title, "Error");
    EXPECT_TRUE(
        ui.messages()[0].text.startsWith("No se pudo escribir el archivo " + QDir::toNativeSeparators(path)))
        << qPrintable(ui.messages()[0].text);
    EXPECT_FALSE(QFile::exists(path));
}

// One column of `rows` numbered rows.
class NumberedRows : public QAbstractTableModel {
public:
    // A flat table with `rows` rows showing 1 to `rows`; a valid parent has no children, so views
    // see one level only.
    explicit NumberedRows(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
    }

private:
    int m_rows;
};

// With the headings row, MaxRows - 1 data rows fill the sheet exactly and are written. MaxRows
// rows need one row more, so the message appears and no file is created at the path that was set.
TEST_F(ListExportTest, AListLongerThanASheetIsSaidSoBeforeAnyFileIsAsked) {
    for (const int rows : {XlsWriter::MaxRows - 1, XlsWriter::MaxRows}) {
        SCOPED_TRACE(rows);
        ui.clear();
        NumberedRows model(rows);
        QTableView view;
        view.setModel(&model);
        const QString path = dir.filePath(QString::number(rows) + ".xls");
        ui.setNextFileName(path);
        ExportList(&view);
        // With the headings, the first fills the sheet to its last row.
        const bool fits = rows < XlsWriter::MaxRows;
        EXPECT_EQ(QFile::exists(path), fits);
        EXPECT_EQ(ui.messageTexts(),
                  fits
                      ? QStringList()
                      : QStringList{"La lista tiene más filas o columnas de las que admite una hoja de Excel "
                                    "(65536 filas, 256 columnas)."});
    }
}

} // namespace
} // namespace despachos::test
