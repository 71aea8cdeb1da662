/*
 * Checks two program-wide behaviours. WidgetUi::endProgram hides a main window and a child opened
 * over it while it is hidden, and leaves each window's onClosing count at zero. BusyCursor puts a
 * wait override cursor in place only while it exists.
 */
#include "widgets/WidgetUi.h"

#include "WidgetsTestSupport.h"
#include "core/BusyCursor.h"
#include "widgets/AppWindow.h"

#include <gtest/gtest.h>

namespace despachos::test {
namespace {

class ClosingCounter : public AppWindow {
public:
    int closings = 0;

protected:
    bool onClosing() override {
        ++closings;
        return true;
    }
};

TEST(WidgetUi, EndProgramClosesEveryWindowWithoutItsRules) {
    // The program-ending flag is global state shared by every test, so it is cleared before and
    // after to keep one test's ending from leaking into the next.
    setProgramEnding(false);
    ClosingCounter menu;
    ClosingCounter console;
    ASSERT_TRUE(showActive(&menu));
    menu.openChild(&console, ChildMode::HideOpener);
    settle();

    WidgetUi ui;
    ui.endProgram();
    settle();
    EXPECT_TRUE(programEnding());
    EXPECT_FALSE(console.isVisible());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(console.closings, 0);
    EXPECT_EQ(menu.closings, 0);
    setProgramEnding(false);
}

TEST(BusyCursor, WaitCursorForItsLifetime) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace despachos::test
