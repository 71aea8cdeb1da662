/*
 * Checks ReportList, whose rows are top-level items addressed by index. The fixture fills three
 * columns and three rows, with the third row one text short. The tests read texts back, follow the
 * current row through filling, clearing, selecting and removing, and check that keys and the mouse
 * turn into rowActivated and rowClicked with the row's index.
 */
#include "widgets/ReportList.h"

#include "WidgetsTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.setColumns({QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Piloto")});
        list.addRow({QStringLiteral("101"), QStringLiteral("05-Mar-2024"), QStringLiteral("Juan Pérez")});
        list.addRow({QStringLiteral("102"), QStringLiteral("06-Mar-2024"), QStringLiteral("Ana López")});
        // This row gets only two texts, so its Piloto cell stays empty.
        list.addRow({QStringLiteral("103"), QStringLiteral("07-Mar-2024")});
        list.resize(400, 300);
    }

    // Centre of a row's rectangle in viewport coordinates, which is where the mouse events below
    // are sent.
    QPoint rowCentre(int row) const { return list.visualItemRect(list.topLevelItem(row)).center(); }

    ReportList list;
};

TEST_F(ReportListTest, RowsKeepTheirTexts) {
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Piloto"));
    EXPECT_EQ(list.rowCount(), 3);
    // rowText gives the first column's text. A missing cell, a row past the end and row -1 all
    // read as empty.
    EXPECT_EQ(list.rowText(1), QStringLiteral("102"));
    EXPECT_EQ(list.text(0, 2), QStringLiteral("Juan Pérez"));
    EXPECT_TRUE(list.text(2, 2).isEmpty());
    EXPECT_TRUE(list.text(3, 0).isEmpty());
    EXPECT_TRUE(list.rowText(-1).isEmpty());
}

TEST_F(ReportListTest, FirstRowIsSelectedOnceFilled) {
    EXPECT_EQ(list.currentRow(), 0);
    // Clearing leaves no current row (-1). addRow returns the new row's index and, in an empty
    // list, makes that row current.
    list.clearRows();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(list.addRow({QStringLiteral("200")}), 0);
    EXPECT_EQ(list.currentRow(), 0);
}

// The arrow keys move through the rows whether the key column is shown or kept out of sight,
// after a row chosen by the program and after the first row of a filled list.
TEST(ReportListKeys, ArrowKeysMoveThroughTheRowsWithTheKeyColumnHidden) {
    // Each pass builds a fresh list and hides or shows column 0 before any row goes in.
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "key hidden" : "key shown");
        ReportList list;
        list.setColumns({QStringLiteral("Codigo"), QStringLiteral("Nombre")});
        list.setColumnHidden(0, hidden);
        for (const char* code : {"DC", "DM", "DX"})
            list.addRow({QString::fromLatin1(code), QStringLiteral("Carpeta")});
        ASSERT_TRUE(showActive(&list));
        // A filled list starts on row 0, so the first Down lands on row 1; the same must hold
        // after selectRow(0) is called by the program.
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(list.currentRow(), 1);
        list.selectRow(0);
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(list.currentRow(), 1);
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(list.currentRow(), 2);
        QTest::keyClick(&list, Qt::Key_Up);
        EXPECT_EQ(list.currentRow(), 1);
    }
}

TEST_F(ReportListTest, AlignedColumnsAlignTheRowsAddedAfterwards) {
    // An alignment set on a column applies to the header and to rows added afterwards; the other
    // columns keep alignment 0.
    list.setColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    list.addRow({QStringLiteral("104"), QStringLiteral("1,250.00")});
    EXPECT_EQ(list.topLevelItem(3)->textAlignment(1), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(list.headerItem()->textAlignment(1), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(list.topLevelItem(3)->textAlignment(0), 0); // the default, to the left
}

TEST_F(ReportListTest, SelectingAndRemovingRows) {
    list.selectRow(2);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.selectedItems().size(), 1);
    // Removing a row above the current one moves 103 to index 1, and the current row follows it
    // there.
    list.removeRow(1);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.rowText(1), QStringLiteral("103"));
    EXPECT_EQ(list.currentRow(), 1);
    // Row -1 clears the current row, and removing row 7, past the end, leaves the rows as they
    // were.
    list.selectRow(-1);
    EXPECT_EQ(list.currentRow(), -1);
    list.removeRow(7);
    EXPECT_EQ(list.rowCount(), 2);
}

TEST_F(ReportListTest, EnterAndDoubleClickActivateTheRow) {
    QSignalSpy activated(&list, &ReportList::rowActivated);
    list.selectRow(1);
    // Return emits rowActivated with the current row's index; a double-click emits it with the
    // index of the row under the pointer.
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowCentre(2));
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(1).at(0).toInt(), 2);

    // With no rows, Return emits nothing, so the count stays at 2.
    list.clearRows();
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 2);
}

TEST_F(ReportListTest, ClickTellsTheButtonAndWhereItWasPressed) {
    QSignalSpy clicked(&list, &ReportList::rowClicked);
    const QPoint press = rowCentre(1);
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, press);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicked.at(0).at(1).value<Qt::MouseButton>(), Qt::RightButton);
    // The point comes in the list's own coordinates, mapped from the viewport where the click
    // landed; a right click also makes its row current.
    EXPECT_EQ(clicked.at(0).at(2).toPoint(), list.viewport()->mapTo(&list, press));
    EXPECT_EQ(list.currentRow(), 1);

    // Pressed on one row and released on another: no click.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
} // namespace despachos::test
