#pragma once

// The fixture of the planner window tests: the window fixture (demo database, scripted seam,
// recording gateway in front of the demo database), a stand-in of the main menu that opens the
// load console as the menu does, and a test planner on 127.0.0.1 over HTTPS with a certificate
// the configuration trusts. The planner settings come from the environment variables, put back
// after each test.

#include "TestPlanner.h"
#include "WindowTestSupport.h"
#include "planner/frmMov_DespachosBeeTCon.h"
#include "planner/frmMov_DespachosBeeTData.h"
#include "planner/frmMov_DespachosBeeTNew.h"
#include "widgets/DropDown.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

namespace despachos::test {

// The planner account's credential as the configuration holds it: "Basic " and 120 characters.
inline QByteArray plannerCredential() {
    return "Basic " + QByteArray(116, 'x') + "dGs=";
}

class PlannerTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        ASSERT_TRUE(TestCertificate::trusted().isValid());
        for (const char* name : {"DESPACHOS_PLANNER_URL", "DESPACHOS_PLANNER_AUTH",
                                 "DESPACHOS_PLANNER_CAFILE", "DESPACHOS_PLANNER_TIMEOUT"})
            m_savedEnvironment.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        planner = std::make_unique<TestPlanner>(&TestCertificate::trusted());
        configure(*planner);
    }

    void TearDown() override {
        MenuWindowTest::TearDown();
        planner.reset();
        for (const auto& [name, value, set] : m_savedEnvironment) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

    // The planner settings point at `target`; the time-out is short, so silence ends soon.
    static void configure(const TestPlanner& target) {
        qputenv("DESPACHOS_PLANNER_URL", target.url().toUtf8());
        qputenv("DESPACHOS_PLANNER_AUTH", plannerCredential());
        qputenv("DESPACHOS_PLANNER_CAFILE", TestCertificate::trusted().certificatePath().toUtf8());
        qputenv("DESPACHOS_PLANNER_TIMEOUT", "1");
    }

    // The console opened from the menu, on screen and listing.
    frmMov_DespachosBeeTCon& openConsole() { return openFromMenu<frmMov_DespachosBeeTCon>(); }

    static QTableWidget* gridOf(QWidget* window) { return control<QTableWidget>(window, "vsData"); }

    // A toolbar button of the console, clicked with the mouse.
    static void clickTool(frmMov_DespachosBeeTCon& console, const QString& key) {
        auto* toolbar = control<QToolBar>(&console, "Toolbar1");
        QWidget* button = toolbar->widgetForAction(control<QAction>(toolbar, key));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // A new load made through the windows: "Nuevo" on the console, the centre and the description
    // chosen, "Grabar". Whether the contents window took over.
    static bool createLoad(frmMov_DespachosBeeTCon& console, const QString& centre,
                           const QString& description) {
        clickTool(console, "N");
        frmMov_DespachosBeeTNew& window = frmMov_DespachosBeeTNew::instance();
        if (!waitActive(&window))
            return false;
        auto* idCD = control<DropDown>(&window, "idCD");
        idCD->setCurrentIndex(idCD->findKey(centre));
        typeText(control<QLineEdit>(&window, "Descripcion"), description);
        control<QPushButton>(&window, "btActualizar")->click();
        settle();
        return waitActive(&frmMov_DespachosBeeTData::instance());
    }

    // The row whose column `column` reads `text`, made current with a click; -1 when none.
    static int clickRowWith(QTableWidget* grid, int column, const QString& text) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, column) && grid->item(row, column)->text() == text) {
                const int visible = grid->isColumnHidden(0) ? 1 : 0;
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  grid->visualItemRect(grid->item(row, visible)).center());
                settle();
                return row;
            }
        }
        return -1;
    }

    static QStringList columnTexts(const QTableWidget* grid, int column) {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
        return texts;
    }

    static QStringList headers(const QTableWidget* grid) {
        QStringList texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts.append(grid->horizontalHeaderItem(column)->text());
        return texts;
    }

    // A key released in the grid, as the keyboard sends it (press, then release).
    static void pressAndRelease(QWidget* grid, Qt::Key key) {
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, key);
        settle();
    }

    std::unique_ptr<TestPlanner> planner;

private:
    struct SavedVariable {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<SavedVariable> m_savedEnvironment;
};

} // namespace despachos::test
