#pragma once

// The suite database takes and gives its file names as UTF-8 text (Database::open and create,
// the messages that name a file), as SQLite takes them on every system. A narrow std::string
// given to std::filesystem would be read in the ANSI code page on Windows, which cannot name
// every file; these turn the text into the system's own names and back.

#include <filesystem>
#include <string>
#include <string_view>

namespace suitedb {

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

} // namespace suitedb
