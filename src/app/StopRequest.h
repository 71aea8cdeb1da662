#pragma once

// How a program that serves until told otherwise (despachos-db serve) is asked to stop, the
// system's own ways: Ctrl+C or SIGTERM on Unix; on Windows Ctrl+C, Ctrl+Break, the console
// window closing, or a WM_CLOSE posted to the program (what other programs, Qt's
// QProcess::terminate among them, send a program without windows).
//
// Usage: CatchStopRequests() before any thread starts; start serving; WaitForStopRequest(); stop.

namespace despachos {

// From now on a stop request no longer ends the process at once: it is kept for
// WaitForStopRequest. Called on the main thread before any other thread starts (on Unix every
// thread started later leaves the signals to that wait).
void CatchStopRequests();
// Returns once a stop was requested (at once if one already was).
void WaitForStopRequest();

} // namespace despachos
