#pragma once

// Asks a program about to be started to open minimised, without taking the focus, where the system
// lets a starting program be asked that (Windows); elsewhere it does nothing: X11 and Wayland have
// no portable way to ask it.

class QProcess;

namespace despachos {

void AskToStartMinimized(QProcess& process);

} // namespace despachos
