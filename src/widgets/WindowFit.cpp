#include "widgets/WindowFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace despachos {

namespace {

constexpr const char* ScrollingPartName = "scrollingContent";

// The window system's frame around the window: its own once it is shown, before that the one
// another window of the program has (they are framed alike).
QMargins frameOf(const QWidget* window) {
    const auto marginsOf = [](const QWidget* shown) {
        const QRect frame = shown->frameGeometry();
        const QRect inside = shown->geometry();
        return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                        frame.right() - inside.right(), frame.bottom() - inside.bottom());
    };
    if (window->isVisible())
        return marginsOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->windowType() == Qt::Window)
            return marginsOf(other);
    }
    return {};
}

// The free area of the window's screen: the screen less its panels and task bars.
QRect freeAreaOf(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The least size the window's controls need.
QSize neededSize(const QWidget* window) {
    return window->minimumSizeHint().expandedTo(window->minimumSize());
}

// The widgets the layout item places, its inner layouts' included.
void collectWidgets(QLayoutItem* item, QList<QWidget*>& widgets) {
    if (QWidget* widget = item->widget()) {
        widgets << widget;
    } else if (QLayout* inner = item->layout()) {
        for (int at = 0; at < inner->count(); ++at)
            collectWidgets(inner->itemAt(at), widgets);
    }
}

// The window's Tab order: every control after the window, in turn.
QList<QWidget*> focusChainOf(QWidget* window) {
    QList<QWidget*> chain;
    for (QWidget* next = window->nextInFocusChain(); next && next != window; next = next->nextInFocusChain())
        chain << next;
    return chain;
}

// Moves what the window's box layout holds into a part that scrolls, which becomes the one thing
// that layout holds: the window's own layout stays the same object (a window may keep it), only
// the controls move one level down, in the same order, with the same stretch, the same Tab order
// and the same least size. Windows laid out otherwise are left as they are.
void putControlsInAScrollingPart(QWidget* window) {
    auto* outer = qobject_cast<QBoxLayout*>(window->layout());
    if (!outer || window->findChild<QWidget*>(QLatin1String(ScrollingPartName)))
        return;
    const QList<QWidget*> tabOrder = focusChainOf(window);
    QWidget* focus = window->focusWidget();

    auto* content = new QWidget;
    content->setObjectName(QLatin1String(ScrollingPartName));
    auto* inner = new QBoxLayout(outer->direction(), content);
    inner->setContentsMargins(outer->contentsMargins());
    inner->setSpacing(outer->spacing());
    QList<QWidget*> moved;
    while (outer->count() > 0) {
        const int stretch = outer->stretch(0);
        QLayoutItem* item = outer->takeAt(0);
        collectWidgets(item, moved);
        if (QLayout* sub = item->layout())
            sub->setParent(inner);
        inner->addItem(item);
        inner->setStretch(inner->count() - 1, stretch);
    }
    for (QWidget* widget : std::as_const(moved)) {
        if (widget->parentWidget() != window)
            continue;
        // A change of parent hides a control; one the window hides stays hidden.
        const bool hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        widget->setParent(content);
        if (!hidden && window->isVisible())
            widget->show();
    }
    content->setMinimumSize(window->minimumSize());
    window->setMinimumSize(0, 0);

    auto* scroller = new QScrollArea(window);
    scroller->setObjectName(QStringLiteral("scrollingPart"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setWidget(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroller);
    if (window->isVisible())
        scroller->show();

    for (qsizetype at = 1; at < tabOrder.size(); ++at) {
        if (tabOrder[at - 1]->window() == window && tabOrder[at]->window() == window)
            QWidget::setTabOrder(tabOrder[at - 1], tabOrder[at]);
    }
    if (focus && window->isVisible())
        focus->setFocus();

    // Whatever takes the focus (Tab, an Alt letter, the program) is scrolled into sight, whole: Qt's
    // own ensureWidgetVisible shows only a text box's cursor, leaving the rest of a wide box (and
    // what is typed into it) past the edge.
    QObject::connect(qApp, &QApplication::focusChanged, scroller, [scroller](QWidget*, QWidget* now) {
        if (!now || !scroller->widget() || !scroller->widget()->isAncestorOf(now))
            return;
        const QRect place(now->mapTo(scroller->widget(), QPoint(0, 0)), now->size());
        constexpr int Margin = 8;
        scroller->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + Margin,
                                place.height() / 2 + Margin);
    });
}

} // namespace

void FitWindowToScreen(QWidget* window) {
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    const QRect free = freeAreaOf(window);
    const QMargins frame = frameOf(window);
    // The room the window's inside may take.
    const QRect room = free - frame;
    if (room.isEmpty())
        return;
    if (neededSize(window).width() > room.width() || neededSize(window).height() > room.height())
        putControlsInAScrollingPart(window);

    // The size it has (given by the program or the user, or taken by itself on screen), else
    // the one it would take by itself.
    const bool sized = window->testAttribute(Qt::WA_Resized) || window->isVisible();
    const QSize wanted = sized ? window->size() : window->sizeHint();
    const QSize fitted = wanted.boundedTo(room.size()).expandedTo(window->minimumSize());
    if (fitted != wanted)
        window->resize(fitted);

    // A window placed (by the program, by its kept place, by the window system once shown) is
    // moved onto the free area as far as it runs off it; one not placed yet is placed by the
    // window system, which keeps it on the screen.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved))
        return;
    // A window's place is the place of its frame.
    const QSize outside = window->size().grownBy(frame);
    const auto within = [](int at, int length, int first, int span) {
        return std::clamp(at, first, std::max(first, first + span - length));
    };
    const QPoint place(within(window->x(), outside.width(), free.left(), free.width()),
                       within(window->y(), outside.height(), free.top(), free.height()));
    if (place != window->pos())
        window->move(place);
}

} // namespace despachos
