/*
 * Reads a file's device and inode with stat, which follows symbolic links; on any failure both
 * fields stay 0.
 */
#include "core/FileIdentity.h"

#include <QFile>
#include <sys/stat.h>

namespace despachos {

FileIdentity IdentityOfFile(const QString& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        identity.device = static_cast<unsigned long long>(info.st_dev);
        identity.file = static_cast<unsigned long long>(info.st_ino);
    }
    return identity;
}

} // namespace despachos
