#include "widgets/WindowToolbar.h"

#include <QAction>
#include <QToolBar>

namespace despachos {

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
    for (const ToolbarTool& tool : tools) {
        QAction* action = toolbar->addAction(tool.icon, tool.caption);
        action->setObjectName(tool.name.isEmpty() ? tool.key : tool.name);
        action->setData(tool.key);
        if (!tool.tip.isEmpty())
            action->setToolTip(tool.tip);
        if (tool.action)
            QObject::connect(action, &QAction::triggered, window, tool.action);
        else
            action->setEnabled(false);
        if (tool.separatorAfter)
            toolbar->addSeparator();
    }
    return toolbar;
}

} // namespace despachos
