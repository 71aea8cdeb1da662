#include "widgets/WindowParts.h"

#include "WidgetsTestSupport.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowToolbar.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

class CommandButtonTest : public ::testing::TestWithParam<bool> {};

// Without form navigation, Enter on the focused button presses it exactly once; with it, Enter
// moves the focus on and never presses. Space presses in both; Enter in a text box presses no
// button.
TEST_P(CommandButtonTest, EnterPressesTheFocusedButtonOnlyWithoutFormNavigation) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    QPushButton* button = CommandButton(&window, QStringLiteral("cImprimir"), QStringLiteral("Imprimir"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(button);
    if (GetParam())
        installFormNavigation(&window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(showActive(&window));

    EXPECT_EQ(button->objectName(), QStringLiteral("cImprimir"));
    EXPECT_EQ(button->text(), QStringLiteral("Imprimir"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    const bool navigation = GetParam();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, navigation ? 0 : 1);
    EXPECT_EQ(QApplication::focusWidget() == button, !navigation);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, navigation ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Navigation, CommandButtonTest, ::testing::Bool());

// A tool shows the tip it was given, and one without a tip shows none: not its caption again.
TEST(WindowToolbarTips, OnlyToolsGivenATipShowOne) {
    QWidget window;
    QToolBar* toolbar = WindowToolbar(
        &window, QStringLiteral("Toolbar1"),
        {{QStringLiteral("Nuevo"), QStringLiteral("N"), {}, [] {}},
         {QStringLiteral("Cargar"), QStringLiteral("C"), QStringLiteral("Efectuar Carga"), [] {}}});
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(toolbar);
    ASSERT_TRUE(showActive(&window));
    const auto tipShown = [&](int tool) {
        QToolTip::hideText();
        QWidget* button = toolbar->widgetForAction(toolbar->actions().at(tool));
        const QPoint inside = button->rect().center();
        QHelpEvent help(QEvent::ToolTip, inside, button->mapToGlobal(inside));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipShown(0), QString());
    EXPECT_EQ(tipShown(1), QStringLiteral("Efectuar Carga"));
    QToolTip::hideText();
    // A screen reader hears the caption once, not again as the tool's description, also after the
    // tool was disabled and enabled again.
    const auto described = [&](int tool) {
        QWidget* button = toolbar->widgetForAction(toolbar->actions().at(tool));
        return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description);
    };
    toolbar->actions().at(0)->setEnabled(false);
    toolbar->actions().at(0)->setEnabled(true);
    EXPECT_EQ(described(0), QString());
    EXPECT_EQ(described(1), QStringLiteral("Efectuar Carga"));
    EXPECT_EQ(tipShown(0), QString());
}

} // namespace
} // namespace despachos::test
