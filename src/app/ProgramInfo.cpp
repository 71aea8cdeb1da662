/*
 * Answers --help and --version, and refuses unknown options, by looking at argv[1] alone and
 * writing with stdio. Each answer first calls ReachStartingConsole, so that a windowed Windows
 * program still writes to the console it was started from. The returned optional tells main
 * whether to exit with that status or to go on. Only the first argument is examined, so an option
 * given later on the line is left to the program's own parsing.
 */
#include "app/ProgramInfo.h"

#include "app/Console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace despachos {

namespace {

// Standard output could not be written (a closed pipe, a full disk): sysexits' EX_IOERR.
constexpr int OutputFailed = 74;
// The command line is not one the program takes: sysexits' EX_USAGE.
constexpr int UsageRefused = 64;

// Compares byte by byte through std::tolower, casting each char to unsigned char so that bytes
// above 127 are never passed as negative values. The four-iterator std::equal also requires both
// texts to have the same length.
bool sameWithoutCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Returns 0 only when every byte was written and the flush succeeded. Flushing here brings to
// light a write error that buffering would otherwise hide until exit.
int print(std::string_view text) {
    ReachStartingConsole();
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 ? 0 : OutputFailed;
}

} // namespace

std::string VersionText(std::string_view program) {
    std::string text(program);
    // DESPACHOS_VERSION is pasted between adjacent literals, so it must be defined at build time
    // as a string literal.
    text += " (Despachos) " DESPACHOS_VERSION "\n"
            "Copyright (C) 2021-2026 Brevalia\n";
    return text;
}

std::optional<int> AnswerInfoOption(int argc, const char* const* argv, std::string_view program,
                                    std::string_view help, bool acceptShortHelp) {
    if (argc < 2 || argv[1] == nullptr)
        return std::nullopt;
    const std::string_view first(argv[1]);
    if (first == "--version")
        return print(VersionText(program));
    // The short form -h is accepted only when the caller asks for it through acceptShortHelp.
    if (first == "--help" || (acceptShortHelp && first == "-h"))
        return print(help);
    return std::nullopt;
}

std::optional<int> RefuseUnknownOption(int argc, const char* const* argv, std::string_view program,
                                       std::initializer_list<std::string_view> known) {
    if (argc < 2 || argv[1] == nullptr)
        return std::nullopt;
    const std::string_view first(argv[1]);
    // An argument that does not start with '-', such as a path, and a lone '-' are both left to
    // the program.
    if (!first.starts_with('-') || first == "-")
        return std::nullopt;
    // Written with one dash or two, its value after '=' or not.
    std::string_view option = first.starts_with("--") ? first.substr(1) : first;
    // Worked example: "--Scale=3" becomes "-Scale=3" and then "-Scale", which matches a known
    // "-scale" whatever its case.
    option = option.substr(0, option.find('='));
    const bool isKnown = std::any_of(known.begin(), known.end(), [option](std::string_view name) {
        return sameWithoutCase(option, name);
    });
    if (isKnown)
        return std::nullopt;
    std::string text(program);
    text += ": opción desconocida: ";
    text += first;
    text += "\nUse ";
    text += program;
    text += " --help para ver el uso.\n";
    ReachStartingConsole();
    // The write is not checked: the exit status is 64 whether or not the message reached standard
    // error.
    std::fwrite(text.data(), 1, text.size(), stderr);
    return UsageRefused;
}

} // namespace despachos
