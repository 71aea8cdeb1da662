#pragma once

// --help and --version of the three programs, answered as Debian's tools answer them: before
// anything else starts (no display, no window system, no database is needed), on standard
// output, with exit status 0; and an option a program does not know, refused as early, on
// standard error with exit status 64. Plain C++: despachos-db links no Qt.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace despachos {

// "<program> (Despachos) <version>" and the copyright line, each ending in a line feed.
std::string VersionText(std::string_view program);

// When the first argument is --help (or one of `helpWords`) or --version: prints the help text
// or the version text to standard output and returns the exit status (0, or 74 when standard
// output could not be written). Otherwise nothing: the program goes on with its arguments.
std::optional<int> AnswerInfoOption(int argc, const char* const* argv, std::string_view program,
                                    std::string_view help, bool acceptShortHelp);

// For a program whose only options are `known` (each with one dash, taken written in any case,
// with one dash or two, and with a value after '=' or not): a first argument that starts with
// '-' and is none of them is said on standard error,
// with the way to the help, and answered with exit status 64 (sysexits' EX_USAGE). Otherwise
// nothing: the program goes on with its arguments.
std::optional<int> RefuseUnknownOption(int argc, const char* const* argv, std::string_view program,
                                       std::initializer_list<std::string_view> known);

} // namespace despachos
