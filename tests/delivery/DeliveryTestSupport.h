#pragma once

// The fixture of the delivery window tests: the window fixture (demo database, scripted seam,
// recording gateway in front of the demo database) with a stand-in of the main menu that opens
// the consoles as the menu does, and the report previews closed after each test.

#include "DocumentTestSupport.h"
#include "WindowTestSupport.h"
#include "widgets/ReportList.h"

#include <QLabel>
#include <QPushButton>

namespace despachos::test {

class DeliveryTest : public MenuWindowTest {
protected:
    void TearDown() override {
        closePreviews();
        MenuWindowTest::TearDown();
    }

    static QStringList rowTexts(const ReportList* list) {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row)
            texts.append(list->rowText(row));
        return texts;
    }

    static void click(QWidget* window, const char* name) {
        control<QPushButton>(window, name)->click();
        settle();
    }

    // The window is on screen, enabled and active, with the focus on `focus` when one is given.
    static void expectInUse(QWidget* window, QWidget* focus = nullptr) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(waitActive(window));
        if (focus) {
            EXPECT_EQ(QApplication::focusWidget(), focus);
        }
    }

    // The only preview on screen, run to its end.
    static ReportPreview* runningPreview() {
        const QList<ReportPreview*> previews = openPreviews();
        if (previews.size() != 1)
            return nullptr;
        ReportPreview* preview = previews.front();
        if (!processUntil([&] { return !preview->isRunning(); }))
            return nullptr;
        return preview;
    }

    QString sqlText(const QString& statement, const QVariantList& bind = {}) const {
        return demo.sqlValue(statement, bind).toString();
    }
};

} // namespace despachos::test
