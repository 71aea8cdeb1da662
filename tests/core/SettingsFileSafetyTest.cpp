// A settings path that names no plain file of a sane size is not read: the program goes on with
// no connections instead of hanging on a pipe or running out of memory on a device.

#include "core/ConnectionEntry.h"
#include "core/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace despachos;

namespace {

class SettingsFileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(SettingsFileSafetyTest, DevicesPipesFoldersAndHugeFilesGiveNoConnections) {
    const QString pipe = pathOf(QStringLiteral("tuberia.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = pathOf(QStringLiteral("enorme.ini"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[GENERAL]\r\nCONEXIONES=1\r\n[CONEXION1]\r\nNOMBRE=GRANDE\r\n");
        ASSERT_TRUE(file.resize(IniFile::MaxFileSize + 1));
    }
    const QStringList paths = {QStringLiteral("/dev/zero"), QStringLiteral("/dev/urandom"), pipe, huge,
                               m_dir.path()};
    for (const QString& path : paths) {
        bool ok = true;
        IniFile::load(path, &ok);
        EXPECT_FALSE(ok) << qPrintable(path);
        EXPECT_TRUE(LoadConnectionEntries(path).isEmpty()) << qPrintable(path);
        EXPECT_EQ(
            ReadSetting(path, QStringLiteral("GENERAL"), QStringLiteral("CONEXIONES"), QStringLiteral("0")),
            QStringLiteral("0"))
            << qPrintable(path);
    }
    // Nothing is written into them either.
    EXPECT_FALSE(
        WriteSetting(pipe, QStringLiteral("GENERAL"), QStringLiteral("CONEXIONES"), QStringLiteral("1")));
    EXPECT_FALSE(
        WriteSetting(huge, QStringLiteral("GENERAL"), QStringLiteral("CONEXIONES"), QStringLiteral("1")));
    EXPECT_EQ(QFileInfo(huge).size(), IniFile::MaxFileSize + 1);
}

TEST_F(SettingsFileSafetyTest, AFileJustUnderTheLimitIsReadWhole) {
    const QString path = pathOf(QStringLiteral("Orbe.ini"));
    QByteArray content("[GENERAL]\r\nCONEXIONES=1\r\n[CONEXION1]\r\nNOMBRE=CENTRAL\r\nSERVER=SRV01\r\n");
    content.append(QByteArray(IniFile::MaxFileSize - content.size() - 11, ';'));
    content.append("\r\nWS1=fin\r\n");
    ASSERT_EQ(content.size(), IniFile::MaxFileSize);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QList<ConnectionEntry> entries = LoadConnectionEntries(path);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().NOMBRE, QStringLiteral("CENTRAL"));
    EXPECT_EQ(entries.first().WS1, QStringLiteral("fin"));
}

} // namespace
