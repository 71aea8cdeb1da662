/*
 * Builds the message for a file that could not be written: the path with native separators, then a
 * reason in Spanish. The reason is chosen by checks in a fixed order, from the folder down to the
 * kind of failure, and the first check that matches wins.
 */
#include "core/FileWriteError.h"

#include <QDir>
#include <QFileInfo>

namespace despachos {

namespace {

QString reasonFor(const QString& path, QFileDevice::FileError error, bool tooLarge) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    // A missing folder is tested first because it would also fail the permission test below, which
    // would then name the wrong cause.
    if (!folder.isDir())
        return QStringLiteral("la carpeta %1 no existe")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (target.isDir())
        return QStringLiteral("ese nombre es el de una carpeta");
    if ((target.exists() && !target.isWritable()) || !folder.isWritable())
        return QStringLiteral("no tiene permiso para escribir en ese lugar");
    // This is reached only when the place can be written to, so a refused size limit is not
    // reported as a permission problem.
    if (tooLarge)
        return QStringLiteral("no se pudo grabar completo; el sistema no permite a este programa archivos "
                              "tan grandes");
    switch (error) {
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
    case QFileDevice::ResizeError:
        return QStringLiteral("no se pudo grabar completo; revise que haya espacio en el disco");
    case QFileDevice::RenameError:
        return QStringLiteral("el archivo esta abierto en otro programa o no se puede reemplazar");
    default:
        return QStringLiteral("el sistema no permitio escribirlo");
    }
}

} // namespace

QString FileWriteError(const QString& path, QFileDevice::FileError error, bool tooLarge) {
    return QStringLiteral("No se pudo escribir el archivo %1: %2.")
        .arg(QDir::toNativeSeparators(path), reasonFor(path, error, tooLarge));
}

} // namespace despachos
