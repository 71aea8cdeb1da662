#pragma once

// Where --help, --version and a refused option are written. The desktop client is a windowed
// program on Windows (no console window opens when it is started from the Start menu), so it has
// no standard output of its own: its answers then go to the console it was started from, if
// any. Output already sent to a file or a pipe stays there. Elsewhere, and for the command-line
// programs, standard output and standard error are already the console's. One implementation
// per system (Console_unix.cpp, Console_win.cpp).

namespace despachos {

// Makes standard output and standard error reach the console the program was started from,
// where they reach nothing yet. Called before either is written; calling it again does nothing.
void ReachStartingConsole();

} // namespace despachos
