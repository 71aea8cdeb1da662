#include "widgets/MenuAnnouncer.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <algorithm>

namespace despachos {

namespace {

// A menu that opens on its own, not from an entry of another menu.
bool isPopupOfItsOwn(const QMenu* menu) {
    const QList<QObject*> holders = menu->menuAction()->associatedObjects();
    return std::none_of(holders.begin(), holders.end(),
                        [](const QObject* holder) { return qobject_cast<const QMenu*>(holder) != nullptr; });
}

// Down, as the user would press it once the menu is open: the first entry that can be chosen
// becomes current (a submenu's entry too, without opening it: pressed while the menu is still
// opening, Down would open it), and Qt tells a screen reader it has the focus.
void announce(QMenu* menu) {
    if (!isPopupOfItsOwn(menu))
        return;
    QMetaObject::invokeMethod(
        menu,
        [menu] {
            if (!menu->isVisible() || menu->activeAction())
                return;
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &down);
        },
        Qt::QueuedConnection);
}

class MenuAnnouncer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched))
                announce(menu);
        }
        return false;
    }
};

} // namespace

void AnnouncePopupMenus() {
    static QPointer<MenuAnnouncer> instance;
    if (!instance && qApp) {
        instance = new MenuAnnouncer(qApp);
        qApp->installEventFilter(instance);
    }
}

} // namespace despachos
