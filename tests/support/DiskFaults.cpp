/*
 * Makes writes fail for real: either through a per-process file size limit or by filling a disk
 * with one file while keeping back a chosen room.
 */
#include "DiskFaults.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace despachos::test {

RefusedWrites::RefusedWrites(DiskFault fault, const QString& folder, qint64 room) {
    if (fault == DiskFault::FileSizeLimit) {
        m_limit.emplace(16);
        return;
    }
    m_filler = QDir(folder).filePath(QStringLiteral(".relleno"));
    FillDisk(folder, room);
}

RefusedWrites::~RefusedWrites() {
    if (!m_filler.isEmpty())
        QFile::remove(m_filler);
}

void FillDisk(const QString& folder, qint64 room) {
    const QString reserve = QDir(folder).filePath(QStringLiteral(".reserva"));
    if (room > 0) {
        QFile file(reserve);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(room, 'r')), room);
        ASSERT_TRUE(file.flush());
    }
    QFile filler(QDir(folder).filePath(QStringLiteral(".relleno")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Unbuffered 4096-byte writes reach the disk one by one, so the loop stops at the first short
    // or failed write. The reserve file is then removed to free room bytes.
    const QByteArray page(4096, 'x');
    while (filler.write(page) == page.size()) {
    }
    filler.close();
    if (room > 0) {
        ASSERT_TRUE(QFile::remove(reserve));
    }
}

} // namespace despachos::test
