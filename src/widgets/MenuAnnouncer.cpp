#include "widgets/MenuAnnouncer.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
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

QAction* firstEntry(const QMenu* menu) {
    const QList<QAction*> entries = menu->actions();
    const auto runnable = std::find_if(entries.begin(), entries.end(), [](const QAction* entry) {
        return entry->isVisible() && entry->isEnabled() && !entry->isSeparator();
    });
    return runnable == entries.end() ? nullptr : *runnable;
}

void announce(QMenu* menu) {
    if (menu->activeAction() || !isPopupOfItsOwn(menu))
        return;
    QAction* entry = firstEntry(menu);
    if (!entry)
        return;
    // Qt tells a screen reader the new current entry as the focus.
    menu->setActiveAction(entry);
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
