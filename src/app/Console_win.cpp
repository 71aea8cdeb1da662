#include "app/Console.h"

#include <cstdio>
#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace despachos {

namespace {

// A stream that reaches something already: a console of its own, a file or a pipe it was
// started with.
bool reachesSomething(FILE* stream, DWORD standardHandle) {
    const HANDLE handle = ::GetStdHandle(standardHandle);
    return ::_fileno(stream) >= 0 && handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void ReachStartingConsole() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const bool output = reachesSomething(stdout, STD_OUTPUT_HANDLE);
    const bool errors = reachesSomething(stderr, STD_ERROR_HANDLE);
    if ((output && errors) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!errors)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace despachos
