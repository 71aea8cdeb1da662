#ifdef _WIN32

#include "suitedb/DiskFile.h"
#include "suitedb/SuiteDb.h"

#include <stdexcept>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace suitedb {

namespace {

std::string systemReason(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "no hay espacio en el disco";
    case ERROR_ACCESS_DENIED:
        return "no tiene permiso para escribir en ese lugar";
    case ERROR_FILE_EXISTS:
        return "ya existe un archivo con ese nombre";
    default:
        return "error " + std::to_string(error) + " del sistema";
    }
}

} // namespace

// A file in the user's own folders is the user's alone through the folder's access list; it is
// made only when no file of that name exists, as on any other system.
void createOwnerOnlyFile(const std::filesystem::path& path) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error(systemReason(::GetLastError()));
    }
    ::CloseHandle(file);
}

// FlushFileBuffers needs a handle open for writing; it writes out what the system still holds of
// the file, whoever wrote it.
void syncToDisk(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = file != INVALID_HANDLE_VALUE && ::FlushFileBuffers(file);
    const DWORD error = ::GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    if (!flushed) {
        throw Error("No se pudo guardar la base de datos en el disco: " + systemReason(error));
    }
}

} // namespace suitedb

#endif
