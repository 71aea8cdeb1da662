#pragma once

// Files of a test, byte for byte.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace despachos::test {

// `text` with the line ends a new settings file gets on this system: "\r\n" on Windows.
inline QByteArray withSystemLineEnds(QByteArray text) {
#ifdef Q_OS_WIN
    return text.replace("\n", "\r\n");
#else
    return text;
#endif
}

// The bytes of a file; "<missing>" when it cannot be read, so that a missing file never passes
// for an empty one.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes the file anew with exactly these bytes; a file that cannot be written fails the test.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace despachos::test
