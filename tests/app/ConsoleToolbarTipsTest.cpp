// The centre and return-reason consoles' toolbars show no tips: a tool is not explained by its
// caption again, as Qt would do for a tool without a tip. Only "Eliminar", which does nothing,
// says why.

#include "WindowTestSupport.h"
#include "catalogs/frmCat_CDCon.h"
#include "catalogs/frmCat_MotivosRetornoCon.h"

#include <QHelpEvent>
#include <QToolBar>
#include <QToolTip>
#include <functional>

namespace despachos::test {
namespace {

// The tip a tool shows when the mouse rests on it; empty when none shows.
QString tipShown(QToolBar* toolbar, QAction* tool) {
    // A tip goes after a moment, not at once.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(a tip stays)");
    QWidget* button = toolbar->widgetForAction(tool);
    const QPoint inside = button->rect().center();
    QHelpEvent rest(QEvent::ToolTip, inside, button->mapToGlobal(inside));
    QApplication::sendEvent(button, &rest);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

using ConsoleToolbarTipsTest = WindowTest;

TEST_F(ConsoleToolbarTipsTest, NoToolShowsItsCaptionAsATip) {
    const QList<std::function<AppWindow*()>> consoles{[] { return &frmCat_CDCon::instance(); },
                                                      [] { return &frmCat_MotivosRetornoCon::instance(); }};
    for (const auto& open : consoles) {
        AppWindow* console = open();
        console->show();
        ASSERT_TRUE(waitActive(console));
        auto* toolbar = control<QToolBar>(console, QStringLiteral("Toolbar1"));
        QStringList tips;
        for (QAction* tool : toolbar->actions())
            tips << tool->objectName() + u'=' + tipShown(toolbar, tool);
        const QString eliminar =
            QStringLiteral("E=Los registros no se eliminan: desmarque \"Activo\" para inactivarlos.");
        const QStringList expected = console == &frmCat_CDCon::instance()
                                         ? QStringList{"N=", "M=", eliminar, "SF=", "S="}
                                         : QStringList{"N=", "M=", eliminar, "S="};
        EXPECT_EQ(tips, expected) << console->objectName().toStdString();
        console->hide();
    }
}

} // namespace
} // namespace despachos::test
