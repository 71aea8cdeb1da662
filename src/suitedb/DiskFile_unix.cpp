/*
 * The Unix side of DiskFile, built on open, fsync and close.
 */
#ifndef _WIN32

#include "suitedb/DiskFile.h"
#include "suitedb/SuiteDb.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace suitedb {

void createOwnerOnlyFile(const std::filesystem::path& path) {
    // O_EXCL makes the open fail when path already exists; the umask can only take bits away from
    // 0600.
    const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0) {
        throw std::runtime_error(std::strerror(errno));
    }
    ::close(handle);
}

void syncToDisk(const std::filesystem::path& path) {
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is saved before close, which could overwrite it; the handle is closed on the failing
    // path as well as the good one.
    if (handle < 0 || ::fsync(handle) != 0) {
        const int error = errno;
        if (handle >= 0) {
            ::close(handle);
        }
        throw Error("No se pudo guardar la base de datos en el disco: " + std::string(std::strerror(error)));
    }
    ::close(handle);
}

} // namespace suitedb

#endif
