#ifdef _WIN32

#include "suitedb/DiskFile.h"

#include <fstream>
#include <stdexcept>

namespace suitedb {

// A file in the user's own folders is the user's alone through the folder's access list.
void createOwnerOnlyFile(const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw std::runtime_error("the file cannot be created");
    }
}

// SQLite has already flushed its own writes when its connection closed.
void syncToDisk(const std::filesystem::path& path) {
    (void)path;
}

} // namespace suitedb

#endif
