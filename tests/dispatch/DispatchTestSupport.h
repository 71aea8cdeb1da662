#pragma once

// The fixture of the dispatch window tests: the window fixture (demo database, scripted seam,
// recording gateway in front of the demo database) with a stand-in of the main menu that opens
// the dispatch console as the menu does, and the report previews closed after each test.

#include "DocumentTestSupport.h"
#include "WindowTestSupport.h"
#include "dispatch/frmMov_DespachosCon.h"
#include "dispatch/frmMov_DespachosData.h"
#include "widgets/ReportList.h"

namespace despachos::test {

// The main menu as the console sees it: the window that hides while the console is open.
class MenuStandIn : public AppWindow {
public:
    MenuStandIn() {
        setObjectName(QStringLiteral("frmMenu"));
        resize(300, 200);
    }
};

class DispatchTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        menu = new MenuStandIn;
        menu->show();
        ASSERT_TRUE(waitActive(menu));
    }

    void TearDown() override {
        closePreviews();
        WindowTest::TearDown();
    }

    // The console opened from the menu, on screen and listing.
    frmMov_DespachosCon& openConsole() {
        frmMov_DespachosCon& console = frmMov_DespachosCon::instance();
        menu->openChild(&console, ChildMode::HideOpener);
        EXPECT_TRUE(waitActive(&console));
        return console;
    }

    // The contents window opened on a trip by a console stand-in (the menu), as the console does.
    frmMov_DespachosData& openContents(qint64 trip) {
        frmMov_DespachosData& contents = frmMov_DespachosData::instance();
        contents.setNumero(trip);
        menu->openChild(&contents);
        EXPECT_TRUE(waitActive(&contents));
        return contents;
    }

    // The trip numbers a list shows (its row texts).
    static QStringList rowTexts(const ReportList* list) {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row)
            texts.append(list->rowText(row));
        return texts;
    }

    // The window is on screen, enabled, active, and the focus is on `focus`.
    static void expectInUse(QWidget* window, QWidget* focus) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(waitActive(window));
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }

    // The window is on screen, enabled and active again.
    static void expectBack(QWidget* window) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(waitActive(window));
    }

    // Text of a one-value query on the demo database.
    QString sqlText(const QString& statement, const QVariantList& bind = {}) const {
        return demo.sqlValue(statement, bind).toString();
    }

    MenuStandIn* menu = nullptr;
};

} // namespace despachos::test
