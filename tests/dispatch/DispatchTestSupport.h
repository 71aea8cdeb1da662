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

class DispatchTest : public MenuWindowTest {
protected:
    void TearDown() override {
        closePreviews();
        MenuWindowTest::TearDown();
    }

    // The console opened from the menu, on screen and listing.
    frmMov_DespachosCon& openConsole() { return openFromMenu<frmMov_DespachosCon>(); }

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
};

} // namespace despachos::test
