/*
 * Reads a settings file on POSIX systems: the opened descriptor is checked with fstat, and only a
 * regular file of at most MaxFileSize bytes is read, through readWhole; once the open succeeds,
 * every path closes the descriptor.
 */
#include "core/IniFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace despachos {

namespace {

IniFile::Reading openFailure(int error) {
    // A path through something that is no folder names no file: there is none to read.
    if (error == ENOENT || error == ENOTDIR)
        return IniFile::Reading::Missing;
    return error == EACCES || error == EPERM ? IniFile::Reading::NoPermission : IniFile::Reading::Failed;
}

} // namespace

IniFile::Reading IniFile::readFile(const QString& file, QByteArray* bytes) {
    // O_NONBLOCK keeps a named pipe from holding up the open.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return openFailure(errno);
    struct stat info {};
    Reading reading = Reading::Read;
    if (::fstat(fd, &info) != 0) {
        reading = Reading::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        reading = Reading::NotAPlainFile;
    } else if (info.st_size > MaxFileSize) {
        reading = Reading::TooLarge;
    } else {
        reading = readWhole(info.st_size, bytes, [fd](char* data, qint64 length) -> qint64 {
            for (;;) {
                const ssize_t count = ::read(fd, data, size_t(length));
                // A read cut short by a signal is retried; any other result, 0 at the end of the
                // file included, goes back to readWhole.
                if (count >= 0 || errno != EINTR)
                    return count;
            }
        });
    }
    ::close(fd);
    return reading;
}

} // namespace despachos
