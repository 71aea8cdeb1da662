#pragma once

// What the suite database asks of the system for its files beyond SQLite: a new file that only
// its owner may read (it holds the users' password hashes and the business's data) and the wait
// until a file's content is on the disk. One implementation per system (DiskFile_unix.cpp,
// DiskFile_win.cpp).

#include <filesystem>

namespace suitedb {

// Creates the empty file `path`, which must not exist yet, readable and writable by its owner
// alone; SQLite then gives its journal and write-ahead log the same permissions. Raises
// std::runtime_error with the system's reason.
void createOwnerOnlyFile(const std::filesystem::path& path);

// Waits until the file's content is on the disk. Raises Error saying why it could not.
void syncToDisk(const std::filesystem::path& path);

} // namespace suitedb
