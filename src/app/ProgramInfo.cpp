#include "app/ProgramInfo.h"

#include <cstdio>

namespace despachos {

namespace {

// Standard output could not be written (a closed pipe, a full disk): sysexits' EX_IOERR.
constexpr int OutputFailed = 74;

int print(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 ? 0 : OutputFailed;
}

} // namespace

std::string VersionText(std::string_view program) {
    std::string text(program);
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
    if (first == "--help" || (acceptShortHelp && first == "-h"))
        return print(help);
    return std::nullopt;
}

} // namespace despachos
