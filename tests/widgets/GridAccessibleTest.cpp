#include "widgets/GridAccessible.h"

#include "AccessibleEvents.h"
#include "WidgetsTestSupport.h"
#include "widgets/AppWindow.h"
#include "widgets/RecordGrid.h"
#include "widgets/ReportList.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// A list and a grid of customers, each with the customer's hidden code first: "Id" in the list,
// "Codigo" in the grid. The list also hides its second row (a filter).
struct Customers {
    Customers() {
        window.setWindowTitle(QStringLiteral("Clientes"));
        list = new ReportList(&window);
        list->setColumns({QStringLiteral("Id"), QStringLiteral("Cliente"), QStringLiteral("Ciudad")});
        grid = RecordGrid(&window,
                          {QStringLiteral("Codigo"), QStringLiteral("Cliente"), QStringLiteral("Ciudad")});
        const QList<QStringList> rows{{"7", "TIENDA LA ESQUINA", "MIXCO"},
                                      {"8", "SUPERMERCADO EL SOL", "VILLA NUEVA"},
                                      {"9", "ABARROTERIA SAN JUAN", "ZONA 1"}};
        for (const QStringList& row : rows) {
            list->addRow(row);
            AppendGridRow(grid, row);
        }
        list->setColumnHidden(0, true);
        list->setRowHidden(1, QModelIndex(), true);
        grid->setColumnHidden(0, true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(grid);
        window.resize(600, 400);
    }

    static QAccessibleTableInterface* tableOf(QWidget* view) {
        return QAccessible::queryAccessibleInterface(view)->tableInterface();
    }

    // What a screen reader reads of the table, row by row, a row's cells joined with "|".
    static QStringList read(QWidget* view) {
        QAccessibleTableInterface* table = tableOf(view);
        QStringList rows;
        QStringList headings;
        for (int column = 0; column < table->columnCount(); ++column)
            headings << table->columnDescription(column);
        rows << headings.join(u'|');
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->cellAt(row, column)->text(QAccessible::Name);
            rows << cells.join(u'|');
        }
        return rows;
    }

    AppWindow window;
    ReportList* list = nullptr;
    QTableWidget* grid = nullptr;
};

TEST(GridAccessible, ATableHasTheShownColumnsAndRowsOnly) {
    Customers customers;
    ASSERT_TRUE(showActive(&customers.window));
    EXPECT_EQ(Customers::read(customers.list),
              QStringList({"Cliente|Ciudad", "TIENDA LA ESQUINA|MIXCO", "ABARROTERIA SAN JUAN|ZONA 1"}));
    EXPECT_EQ(Customers::read(customers.grid),
              QStringList({"Cliente|Ciudad", "TIENDA LA ESQUINA|MIXCO", "SUPERMERCADO EL SOL|VILLA NUEVA",
                           "ABARROTERIA SAN JUAN|ZONA 1"}));
    // A cell knows its place among the shown columns and rows, and its heading.
    QAccessibleInterface* city = Customers::tableOf(customers.list)->cellAt(1, 1);
    ASSERT_NE(city->tableCellInterface(), nullptr);
    EXPECT_EQ(city->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(city->tableCellInterface()->columnIndex(), 1);
    EXPECT_EQ(city->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name), "Ciudad");
    EXPECT_EQ(city->parent(), QAccessible::queryAccessibleInterface(customers.list));
    EXPECT_EQ(city->parent()->child(city->parent()->indexOfChild(city)), city);

    // Among the table's parts a hidden column's heading and cells are invisible, as on the screen.
    for (QWidget* view : {static_cast<QWidget*>(customers.list), static_cast<QWidget*>(customers.grid)}) {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        QStringList seen;
        for (int at = 0; at < table->childCount(); ++at) {
            QAccessibleInterface* part = table->child(at);
            ASSERT_NE(part, nullptr) << at;
            EXPECT_EQ(table->indexOfChild(part), at);
            const QString name = part->text(QAccessible::Name);
            if (!part->state().invisible && (name == "Id" || name == "Codigo" || name == "8" || name == "9"))
                seen << name;
        }
        EXPECT_TRUE(seen.isEmpty()) << view->metaObject()->className() << ": "
                                    << seen.join(u',').toStdString();
    }
}

// Qt reports the current cell by its number among every column's parts; that number finds the
// cell the user is on.
TEST(GridAccessible, TheCurrentCellReportedIsTheOneTheUserIsOn) {
    Customers customers;
    ASSERT_TRUE(showActive(&customers.window));
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(customers.list), static_cast<QAbstractItemView*>(customers.grid)}) {
        view->setFocus();
        settle();
        const AccessibleEventLog log;
        view->setCurrentIndex(view->model()->index(2, 2));
        settle();
        EXPECT_EQ(log.namesOf(QAccessible::Focus, view).value(0), "ZONA 1")
            << view->metaObject()->className();
        QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(view)->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(QAccessible::Name), "ZONA 1");
        EXPECT_TRUE(focused->state().focused);
    }
}

} // namespace
} // namespace despachos::test
