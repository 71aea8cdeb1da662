#include "app/StopRequest.h"

#include <windows.h>

namespace despachos {

namespace {

// Set by the console's handler, which Windows runs on a thread of its own.
HANDLE stopEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
    SetEvent(stopEvent);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // The console is closing, or the session ending: Windows ends the process as soon as this
    // returns, so it never does; the process ends once the main thread has stopped serving.
    Sleep(INFINITE);
    return TRUE;
}

} // namespace

void CatchStopRequests() {
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // A thread has a message queue once it asks for one: a WM_CLOSE posted before that is lost.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

void WaitForStopRequest() {
    for (;;) {
        if (MsgWaitForMultipleObjects(1, &stopEvent, FALSE, INFINITE, QS_POSTMESSAGE) == WAIT_OBJECT_0)
            return;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_CLOSE || message.message == WM_QUIT)
                return;
        }
    }
}

} // namespace despachos
