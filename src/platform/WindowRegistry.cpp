/*
 * Keeps a process-wide map from window names to factories; registering again under a name replaces
 * its factory.
 */
#include "platform/WindowRegistry.h"

#include <QHash>

namespace despachos {

namespace {

QHash<QString, WindowFactory>& factories() {
    static QHash<QString, WindowFactory> registered;
    return registered;
}

} // namespace

void registerWindow(const QString& name, WindowFactory factory) {
    if (factory)
        factories().insert(name, std::move(factory));
    else
        factories().remove(name);
}

AppWindow* registeredWindow(const QString& name) {
    const auto found = factories().constFind(name);
    // The factory is called on every lookup; an unknown name gives nullptr.
    return found == factories().constEnd() ? nullptr : found.value()();
}

} // namespace despachos
