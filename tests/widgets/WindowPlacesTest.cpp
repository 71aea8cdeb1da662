/*
 * Tests how windows keep their place and their column widths in the user's settings file, under
 * keys such as windows/<object name>/pos and windows/<object name>/size, and get them back when a
 * window of the same name opens again. PlacedWindow gives each test a window with a fixed first
 * size and a list sized the way the program sizes it. reopen closes a window and builds a fresh
 * one under the same name, which is how a stored place gets read back. The settings file outlives
 * each test, so every test uses a window name of its own. Several tests also write or read that
 * file directly with QSettings.
 */
#include "widgets/WindowPlaces.h"

#include "WidgetsTestSupport.h"
#include "core/FileIdentity.h"
#include "core/SettingsFiles.h"
#include "widgets/AppWindow.h"
#include "widgets/ReportList.h"
#include "widgets/WidgetUi.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace despachos::test {
namespace {

// A window of the program as it is built today: its own size, a list whose columns the program
// sizes to their contents every time it is filled.
class PlacedWindow : public AppWindow {
public:
    // The 360x240 set here is the size the tests expect whenever nothing stored applies.
    explicit PlacedWindow(const QString& name) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        lvData = new ReportList(this);
        lvData->setObjectName(QStringLiteral("lvData"));
        lvData->setColumns({QStringLiteral("Numero"), QStringLiteral("Descripcion"), QStringLiteral("CD"),
                            QStringLiteral("Notas")});
        layout->addWidget(lvData);
        resize(360, 240);
    }
    void fill() {
        lvData->clearRows();
        lvData->addRow({QStringLiteral("1"), QStringLiteral("Ruta norte"), QStringLiteral("2"), QString()});
        // Stopping at column + 1 leaves the last column out: with four columns, only Numero,
        // Descripcion and CD are fitted to their contents.
        for (int column = 0; column + 1 < lvData->columnCount(); ++column)
            lvData->resizeColumnToContents(column);
    }
    ReportList* lvData = nullptr;
};

// A column divider dragged by the user: the press and release the header sees, the width between.
void dragColumn(QHeaderView* header, int column, int width) {
    // The point lies on the column's right-hand divider, at the section's viewport position plus
    // its width, 5 pixels down the header. The press before the resize and the release after it
    // let the header see the change as a drag.
    QWidget* viewport = header->viewport();
    const QPointF at(header->sectionViewportPosition(column) + header->sectionSize(column), 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    header->resizeSection(column, width);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
}

void reopen(std::unique_ptr<PlacedWindow>& window, const QString& name) {
    // Settling after the close lets the closing store the place before a window of the same name
    // is built and shown, and reads it back.
    window->close();
    settle();
    window = std::make_unique<PlacedWindow>(name);
    window->show();
    settle();
}

TEST(WindowPlaces, AWindowMovedAndResizedComesBackWhereItWasLeft) {
    auto window = std::make_unique<PlacedWindow>(QStringLiteral("frmMovida"));
    window->show();
    settle();
    // The window is moved and resized only after its first showing, so the reopened window can
    // only get 130,90 and 500x350 from what was stored.
    EXPECT_EQ(window->size(), QSize(360, 240)); // the first opening keeps its own size
    window->move(130, 90);
    window->resize(500, 350);
    settle();

    reopen(window, QStringLiteral("frmMovida"));
    EXPECT_EQ(window->pos(), QPoint(130, 90));
    EXPECT_EQ(window->size(), QSize(500, 350));
    // In the user's settings, not in Orbe.ini.
    const QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("windows/frmMovida/size")).toSize(), QSize(500, 350));
}

TEST(WindowPlaces, AWindowThatPlacesItselfKeepsOnlyItsSize) {
    auto window = std::make_unique<PlacedWindow>(QStringLiteral("frmCentrada"));
    window->show();
    settle();
    window->move(200, 150);
    window->resize(420, 300);
    window->close();
    settle();

    PlacedWindow again(QStringLiteral("frmCentrada"));
    // The window is marked as placed by the program before restorePlace. So the stored 420x300
    // comes back, but the program's own move to 10,20 is not overridden when it shows.
    again.setPlacedByProgram(true);
    again.restorePlace();
    again.move(10, 20);
    again.show();
    settle();
    EXPECT_EQ(again.size(), QSize(420, 300));
    EXPECT_EQ(again.pos(), QPoint(10, 20));
}

TEST(WindowPlaces, APlaceNoScreenShowsIsNotUsed) {
    {
        QSettings settings(UserSettingsFile(), QSettings::IniFormat);
        // 6000,4000 is stored as a place off the screen. The size is still used, but the window
        // must come up inside the screen's available area.
        settings.setValue(QStringLiteral("windows/frmLejos/pos"), QPoint(6000, 4000));
        settings.setValue(QStringLiteral("windows/frmLejos/size"), QSize(380, 260));
    }
    PlacedWindow window(QStringLiteral("frmLejos"));
    window.show();
    settle();
    EXPECT_EQ(window.size(), QSize(380, 260));
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.pos())) << window.pos().x();
}

TEST(WindowPlaces, ColumnWidthsSetByHandOutliveTheProgramsOwnSizing) {
    auto window = std::make_unique<PlacedWindow>(QStringLiteral("frmColumnas"));
    window->show();
    window->fill();
    settle();
    QHeaderView* header = window->lvData->header();
    // The content-fitted width of CD is taken before the drag, so it can be compared after each
    // later fill.
    const int contents = header->sectionSize(2);
    dragColumn(header, 1, 233);
    window->fill(); // the program sizes its columns again
    // Only the dragged column keeps its hand-set width through the refill. CD goes back to its
    // content-fitted width.
    EXPECT_EQ(header->sectionSize(1), 233);
    EXPECT_EQ(header->sectionSize(2), contents);

    reopen(window, QStringLiteral("frmColumnas"));
    window->fill();
    EXPECT_EQ(window->lvData->header()->sectionSize(1), 233);
    EXPECT_EQ(window->lvData->header()->sectionSize(2), contents);

    // Columns are known by their header: a list whose columns changed does not give the width
    // to whatever column now stands second.
    window->lvData->setColumns({QStringLiteral("Numero"), QStringLiteral("CD"), QStringLiteral("Notas")});
    window->fill();
    // With Descripcion gone, CD stands second. The stored 233 belongs to Descripcion's header, so
    // it must not land on CD.
    EXPECT_NE(window->lvData->header()->sectionSize(1), 233);
}

TEST(WindowPlaces, AWindowWithoutANameKeepsNothing) {
    auto window = std::make_unique<PlacedWindow>(QString());
    window->show();
    settle();
    window->resize(410, 330);
    window->close();
    settle();
    PlacedWindow again{QString()};
    again.show();
    settle();
    // A window with an empty name stores nothing, so the second one opens at the first size and
    // not at the 410x330 it was left at.
    EXPECT_EQ(again.size(), QSize(360, 240));
}

// A window whose closing ends the program, as the main menu's does: the program's end closes
// every window, this one again from inside its own close.
class EndingWindow : public PlacedWindow {
public:
    using PlacedWindow::PlacedWindow;

protected:
    bool onClosing() override {
        // endProgram closes every window, including this one a second time from inside its own
        // close. Returning true still lets this close go ahead.
        ui().endProgram();
        return true;
    }
};

TEST(WindowPlaces, TenStartsAndClosesOfAWindowThatEndsTheProgramLeaveItsPlace) {
    WidgetUi widgetUi;
    // setUi makes ui() reach this WidgetUi, so the window's onClosing can end the program. It is
    // undone at the end.
    setUi(&widgetUi);
    QPoint first;
    for (int start = 0; start < 10; ++start) {
        SCOPED_TRACE(start);
        // Each start clears the ending flag that the previous close set, as a fresh program would.
        setProgramEnding(false);
        EndingWindow window(QStringLiteral("frmMenuFin"));
        window.show();
        settle();
        if (start == 0) {
            window.move(140, 110);
            settle();
            first = window.pos();
        }
        EXPECT_EQ(window.pos(), first);
        EXPECT_EQ(window.size(), QSize(360, 240));
        window.close();
        settle();
        EXPECT_FALSE(window.isVisible());
        const QSettings settings(UserSettingsFile(), QSettings::IniFormat);
        // The position from the first start must still be stored after every close, even though
        // each close also ends the program.
        EXPECT_EQ(settings.value(QStringLiteral("windows/frmMenuFin/pos")).toPoint(), first);
    }
    setProgramEnding(false);
    setUi(nullptr);
}

TEST(WindowPlaces, AHiddenWindowKeepsThePlaceItHadOnScreen) {
    PlacedWindow window(QStringLiteral("frmOculta"));
    window.show();
    settle();
    window.move(150, 120);
    settle();
    const QPoint shown = window.pos();
    RememberWindowPlace(&window);
    window.hide();
    // Between the two remembers the window is moved while hidden. The second remember must keep
    // 150,120 as stored, as the window last stood on screen.
    window.move(300, 260); // what a hidden window reports is not where the user saw it
    RememberWindowPlace(&window);
    const QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("windows/frmOculta/pos")).toPoint(), shown);
}

TEST(WindowPlaces, AWindowClosedWhereItOpenedLeavesTheSettingsFileAsItWas) {
    auto window = std::make_unique<PlacedWindow>(QStringLiteral("frmQuieta"));
    window->show();
    settle();
    window->move(160, 100);
    settle();
    reopen(window, QStringLiteral("frmQuieta"));
    const FileIdentity written = IdentityOfFile(UserSettingsFile());
    // The first reopen after the move stores the new place, so the settings file must exist here.
    ASSERT_NE(written, FileIdentity());

    // Each write puts a new file in the old one's place; a close that changed nothing writes none.
    reopen(window, QStringLiteral("frmQuieta"));
    // A close with nothing changed writes nothing, so the file's identity stays the same. After
    // the move to 170,110 a new file takes its place.
    EXPECT_EQ(IdentityOfFile(UserSettingsFile()), written);

    window->move(170, 110);
    settle();
    reopen(window, QStringLiteral("frmQuieta"));
    EXPECT_NE(IdentityOfFile(UserSettingsFile()), written);
    EXPECT_EQ(window->pos(), QPoint(170, 110));
}

TEST(WindowPlaces, APlacePartlyOffTheScreenComesBackWhollyOnIt) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        QPoint saved;
        QPoint expected;
    } cases[] = {
        {"title bar above the top", room.topLeft() + QPoint(100, -60), room.topLeft() + QPoint(100, 0)},
        {"past the left edge", room.topLeft() + QPoint(-200, 50), room.topLeft() + QPoint(0, 50)},
        {"past the bottom right corner", room.bottomRight() - QPoint(100, 80),
         room.bottomRight() + QPoint(1, 1) - QPoint(380, 260)},
        {"wholly on the screen", room.topLeft() + QPoint(30, 40), room.topLeft() + QPoint(30, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings settings(UserSettingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("windows/frmAlBorde/pos"), c.saved);
            settings.setValue(QStringLiteral("windows/frmAlBorde/size"), QSize(380, 260));
        }
        PlacedWindow window(QStringLiteral("frmAlBorde"));
        // The window is never shown. RestoreWindowPlace alone must place it, and the whole frame
        // must then lie within the room.
        EXPECT_TRUE(RestoreWindowPlace(&window, false));
        EXPECT_EQ(window.pos(), c.expected);
        EXPECT_TRUE(room.contains(QRect(window.pos(), window.frameSize())));
    }
}

} // namespace
} // namespace despachos::test
