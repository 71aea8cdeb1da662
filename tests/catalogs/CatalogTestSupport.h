#pragma once

// The fixture of the catalogue window tests: the demo database behind the recording gateway,
// the scripted seam, and a stand-in of the main menu that opens a console as the menu does.

#include "WindowTestSupport.h"
#include "core/RunContext.h"

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QToolBar>

namespace despachos::test {

class CatalogTest : public MenuWindowTest {
protected:
    void SetUp() override {
        runContext().UserCode = QStringLiteral("ADMIN");
        MenuWindowTest::SetUp();
    }

    // The console opened from the menu, on screen.
    template <class Console> Console& openConsole() { return openFromMenu<Console>(); }

    static QString focusName() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // Every row of a grid, its cells joined with "|".
    static QStringList gridRows(const QTableWidget* grid) {
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
            rows.append(cells.join(u'|'));
        }
        return rows;
    }

    // The toolbar button with the key `key`.
    static QAction* tool(const QWidget* window, const QString& key) {
        QAction* action = control<QToolBar>(window, "Toolbar1")->findChild<QAction*>(key);
        if (!action)
            throw std::runtime_error("no toolbar button " + key.toStdString());
        return action;
    }

    // Triggers a toolbar button and lets the windows it opens come up.
    static void press(const QWidget* window, const QString& key) {
        tool(window, key)->trigger();
        settle();
    }

    // The commands sent since the last clearRecordings() that start with `prefix`.
    QStringList sent(const QString& prefix) const {
        QStringList found;
        for (const QString& text : commands()) {
            if (text.startsWith(prefix))
                found.append(text);
        }
        return found;
    }
};

} // namespace despachos::test
