/*
 * Takes the program's arguments from the process's UTF-16 command line rather than from argv,
 * converting each to UTF-8, and falls back to argv when that line cannot be split. It also
 * switches standard output and standard error to binary mode.
 */
#include "app/ConsoleText.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace despachos {

namespace {

std::string utf8(const wchar_t* text) {
    // The first call only measures, and the size it returns counts the terminating null, so a size
    // of 1 means an empty argument.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string bytes(std::size_t(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return {argv + 1, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

void WriteStandardStreamsUnchanged() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace despachos
