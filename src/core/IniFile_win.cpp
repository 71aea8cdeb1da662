#include "core/IniFile.h"

#include <QDir>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace despachos {

namespace {

IniFile::Reading openFailure(const std::wstring& path, DWORD error) {
    // A folder cannot be opened as a file at all: the refusal says little.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return IniFile::Reading::NotAPlainFile;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return IniFile::Reading::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return IniFile::Reading::NoPermission;
    default:
        return IniFile::Reading::Failed;
    }
}

} // namespace

IniFile::Reading IniFile::readFile(const QString& file, QByteArray* bytes) {
    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    // Others may go on reading, writing or replacing the file meanwhile, as with any editor.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return openFailure(path, ::GetLastError());
    Reading reading = Reading::Read;
    LARGE_INTEGER size{};
    // A device (NUL, CON, a serial port) or a pipe is no file of settings.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        reading = Reading::NotAPlainFile;
    } else if (!::GetFileSizeEx(handle, &size)) {
        reading = Reading::Failed;
    } else if (size.QuadPart > MaxFileSize) {
        reading = Reading::TooLarge;
    } else {
        reading = readWhole(size.QuadPart, bytes, [handle](char* data, qint64 length) -> qint64 {
            DWORD count = 0;
            return ::ReadFile(handle, data, DWORD(length), &count, nullptr) ? qint64(count) : -1;
        });
    }
    ::CloseHandle(handle);
    return reading;
}

} // namespace despachos
