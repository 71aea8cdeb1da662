#include "core/WholeFile.h"

#include <cerrno>
#include <unistd.h>

namespace despachos {

bool WholeFile::refusedForSize(const QFileDevice& file, int systemError) {
    return systemError == EFBIG || file.errorString() == qt_error_string(EFBIG);
}

bool WholeFile::syncToDisk(QFileDevice& file) {
    const int handle = file.handle();
    if (handle < 0)
        return true;
#ifdef Q_OS_LINUX
    while (::fdatasync(handle) != 0) {
#else
    while (::fsync(handle) != 0) {
#endif
        if (errno == EINTR)
            continue;
        return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    }
    return true;
}

} // namespace despachos
