#include "widgets/WindowToolbar.h"

#include <QAction>
#include <QChildEvent>
#include <QToolBar>
#include <QToolButton>

namespace despachos {

namespace {

// The button Qt adds when the toolbar is too narrow for its tools; it has no caption of its own.
const QString ExtensionButton = QStringLiteral("qt_toolbar_ext_button");

void takeTabFocus(QObject* child) {
    auto* button = qobject_cast<QToolButton*>(child);
    if (!button)
        return;
    if (button->focusPolicy() == Qt::NoFocus)
        button->setFocusPolicy(Qt::TabFocus);
    if (button->objectName() == ExtensionButton && button->accessibleName().isEmpty())
        button->setAccessibleName(QStringLiteral("Más herramientas"));
}

// A tool without a tip of its own has none: Qt gives a button its action's caption as its tip,
// again whenever the action changes, which shows on the screen and is read out after the
// caption by a screen reader.
class NoCaptionTip : public QObject {
public:
    using QObject::QObject;

    static void clear(QWidget* button) {
        if (!button->toolTip().isEmpty())
            button->setToolTip(QString());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTipChange)
            clear(static_cast<QWidget*>(watched));
        return event->type() == QEvent::ToolTip;
    }
};

// A button joins the toolbar without focus and is polished before it is first shown.
class TabReachesButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished)
            takeTabFocus(static_cast<QChildEvent*>(event)->child());
        return false;
    }
};

} // namespace

void StartFocusPastToolbars(QWidget* window) {
    if (window->focusWidget())
        return;
    for (QWidget* next = window->nextInFocusChain(); next && next != window;
         next = next->nextInFocusChain()) {
        const bool tool = qobject_cast<QToolBar*>(next->parentWidget()) != nullptr;
        if (!tool && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(window)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void MakeReachableByTab(QToolBar* toolbar) {
    for (QObject* child : toolbar->children())
        takeTabFocus(child);
    toolbar->installEventFilter(new TabReachesButtons(toolbar));
}

QToolBar* WindowToolbar(QWidget* window, const QString& name, const QList<ToolbarTool>& tools,
                        ToolbarLook look) {
    auto* toolbar = new QToolBar(window);
    toolbar->setObjectName(name);
    if (look == ToolbarLook::IconsOverText) {
        toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolbar->setIconSize(QSize(28, 28));
        toolbar->setMovable(false);
    } else {
        toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    auto* noTip = new NoCaptionTip(toolbar);
    for (const ToolbarTool& tool : tools) {
        QAction* action = toolbar->addAction(tool.icon, tool.caption);
        action->setObjectName(tool.name.isEmpty() ? tool.key : tool.name);
        action->setData(tool.key);
        if (!tool.tip.isEmpty())
            action->setToolTip(tool.tip);
        else if (QWidget* button = toolbar->widgetForAction(action)) {
            NoCaptionTip::clear(button);
            button->installEventFilter(noTip);
        }
        if (tool.action)
            QObject::connect(action, &QAction::triggered, window, tool.action);
        else
            action->setEnabled(false);
        if (tool.separatorAfter)
            toolbar->addSeparator();
    }
    MakeReachableByTab(toolbar);
    return toolbar;
}

} // namespace despachos
