/*
 * On Windows, marks the process's start-up information so its first window opens minimised without
 * taking the focus.
 */
#include "widgets/MinimizedStart.h"

#include <QProcess>
#include <windows.h>

namespace despachos {

void AskToStartMinimized(QProcess& process) {
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* start) {
        start->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        start->startupInfo->wShowWindow = SW_SHOWMINNOACTIVE;
    });
}

} // namespace despachos
