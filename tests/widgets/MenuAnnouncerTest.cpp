/*
 * Checks how an AppWindow's pop-up menus choose and announce an entry. A menu opened with popup
 * makes its first runnable entry current and sends one accessible Focus event naming it, while a
 * submenu opened by itself keeps no current entry. Each test shows the window before it starts an
 * AccessibleEventLog, so the log records only the events of the menus under test.
 */
#include "widgets/MenuAnnouncer.h"

#include "AccessibleEvents.h"
#include "WidgetsTestSupport.h"
#include "widgets/AppWindow.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// A window with an "Opciones" pop-up: a title that cannot be run, a separator, two entries and a
// submenu "Ir a" with one entry.
struct OptionsWindow {
    // The disabled title and the separator come first, so the first entry that can be run is
    // Enviar a.
    OptionsWindow() {
        window.setWindowTitle(QStringLiteral("Despachos"));
        options = new QMenu(QStringLiteral("Opciones"), &window);
        options->addAction(QStringLiteral("Opciones"))->setEnabled(false);
        options->addSeparator();
        options->addAction(QStringLiteral("Enviar a"));
        options->addAction(QStringLiteral("Imprimir"));
        goTo = options->addMenu(QStringLiteral("Ir a"));
        goTo->addAction(QStringLiteral("Despacho 262"));
    }

    AppWindow window;
    // Both menus are Qt children under window (goTo through options); these pointers only refer to
    // them.
    QMenu* options = nullptr;
    QMenu* goTo = nullptr;
};

TEST(MenuAnnouncer, APopUpMenuOpensOnItsFirstEntryAndSaysIt) {
    OptionsWindow form;
    ASSERT_TRUE(showActive(&form.window));
    const AccessibleEventLog log;
    form.options->popup(form.window.mapToGlobal(QPoint(10, 10)));
    settle();
    ASSERT_TRUE(form.options->isVisible());
    ASSERT_NE(form.options->activeAction(), nullptr);
    EXPECT_EQ(form.options->activeAction()->text(), "Enviar a");
    // Exactly one Focus event, and it names the entry that was made current; the skipped title and
    // separator are not announced.
    EXPECT_EQ(log.namesOf(QAccessible::Focus, form.options), QStringList{"Enviar a"});

    // Enter runs the entry that was said.
    QAction* run = nullptr;
    // Records the entry that Return runs; the menu is the connection's context, so the connection
    // goes when the menu does.
    QObject::connect(form.options, &QMenu::triggered, form.options, [&run](QAction* entry) { run = entry; });
    QTest::keyClick(form.options, Qt::Key_Return);
    settle();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text(), "Enviar a");
}

// "Opciones" of a trip's contents starts with "Enviar a", a submenu: it is current, still closed.
TEST(MenuAnnouncer, AFirstEntryWithASubmenuIsCurrentWithoutOpening) {
    AppWindow window;
    QMenu options(QStringLiteral("Opciones"), &window);
    QMenu* sendTo = options.addMenu(QStringLiteral("Enviar a"));
    sendTo->addAction(QStringLiteral("Despacho 262"));
    options.addMenu(QStringLiteral("Ir a"))->addAction(QStringLiteral("Despachos Abiertos"));
    ASSERT_TRUE(showActive(&window));
    const AccessibleEventLog log;
    options.popup(window.mapToGlobal(QPoint(10, 10)));
    settle();
    // A submenu's entry becomes current like any other entry, but its submenu stays closed and
    // only the entry is announced.
    EXPECT_EQ(options.activeAction(), sendTo->menuAction());
    EXPECT_FALSE(sendTo->isVisible());
    EXPECT_EQ(log.namesOf(QAccessible::Focus, &options), QStringList{"Enviar a"});
    options.hide();
}

TEST(MenuAnnouncer, ASubmenuOpensAsQtOpensIt) {
    OptionsWindow form;
    ASSERT_TRUE(showActive(&form.window));
    form.options->popup(form.window.mapToGlobal(QPoint(10, 10)));
    settle();
    // The log starts after the outer menu has opened, so that menu's own Focus event is not
    // counted for goTo.
    const AccessibleEventLog log;
    form.goTo->popup(form.window.mapToGlobal(QPoint(60, 60)));
    settle();
    ASSERT_TRUE(form.goTo->isVisible());
    // Opened directly rather than by moving onto its entry, the submenu has no current entry and
    // announces nothing.
    EXPECT_EQ(form.goTo->activeAction(), nullptr);
    EXPECT_TRUE(log.namesOf(QAccessible::Focus, form.goTo).isEmpty());
    form.goTo->hide();
    form.options->hide();
}

} // namespace
} // namespace despachos::test
