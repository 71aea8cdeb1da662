// A settings path that names no plain file of a sane size is not read: the program goes on with
// no connections instead of hanging on a pipe or running out of memory on a device. A settings
// file that cannot be read is not taken for an empty one either: the user is told which and why.

#include "DiskFaults.h"
#include "FileTestSupport.h"
#include "core/ConnectionEntry.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace despachos;

namespace {

class SettingsFileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    // What is there but is no plain file: the system's devices and, where the file system holds
    // them, a named pipe (Windows' pipes live outside it).
    QStringList otherThanPlainFiles() const {
#ifdef Q_OS_WIN
        return {QStringLiteral("NUL")};
#else
        const QString pipe = pathOf(QStringLiteral("tuberia.ini"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        return {QStringLiteral("/dev/zero"), QStringLiteral("/dev/urandom"), pipe};
#endif
    }

    QTemporaryDir m_dir;
};

TEST_F(SettingsFileSafetyTest, DevicesPipesFoldersAndHugeFilesGiveNoConnections) {
    const QStringList special = otherThanPlainFiles();
    const QString huge = pathOf(QStringLiteral("enorme.ini"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[GENERAL]\r\nCONEXIONES=1\r\n[CONEXION1]\r\nNOMBRE=GRANDE\r\n");
        ASSERT_TRUE(file.resize(IniFile::MaxFileSize + 1));
    }
    const QStringList paths = special + QStringList{huge, m_dir.path()};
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
    EXPECT_FALSE(WriteSetting(special.last(), QStringLiteral("GENERAL"), QStringLiteral("CONEXIONES"),
                              QStringLiteral("1")));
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

TEST_F(SettingsFileSafetyTest, WhatIsNotReadIsSaidWithThePathAndWhy) {
    const QString special = otherThanPlainFiles().last();
    const QString huge = pathOf(QStringLiteral("enorme.ini"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(IniFile::MaxFileSize + 1));
    }
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {special, "no es un archivo común (es una carpeta, un dispositivo o una tubería)"},
        {m_dir.path(), "no es un archivo común (es una carpeta, un dispositivo o una tubería)"},
        {huge, "pasa de 4194304 bytes"},
    };
    for (const auto& c : cases) {
        QString problem;
        EXPECT_TRUE(LoadConnectionEntries(c.path, QString(), &problem).isEmpty());
        EXPECT_EQ(problem, "No se pudo leer el archivo de configuración " + QDir::toNativeSeparators(c.path) +
                               ": " + QString::fromUtf8(c.reason) + ".");
    }
    // A missing file is no problem: it reads as an empty list.
    QString problem;
    EXPECT_TRUE(LoadConnectionEntries(pathOf(QStringLiteral("falta.ini")), QString(), &problem).isEmpty());
    EXPECT_TRUE(problem.isEmpty());
}

TEST_F(SettingsFileSafetyTest, AFileTheUserCannotReadIsSaidAndLeftAsItWas) {
    if (!test::AsPlainUser())
        return;
    const QString path = pathOf(QStringLiteral("Orbe.ini"));
    const QByteArray content("[GENERAL]\r\nCONEXIONES=1\r\n[CONEXION1]\r\nNOMBRE=CENTRAL\r\n");
    test::writeFile(path, content);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads a file that grants no reading";
    QString problem;
    EXPECT_TRUE(LoadConnectionEntries(path, QString(), &problem).isEmpty());
    const QString said =
        "No se pudo leer el archivo de configuración " + path + ": no tiene permiso para leerlo.";
    EXPECT_EQ(problem, said);
    // Nor is it replaced by a list written over what could not be read.
    QString error;
    EXPECT_FALSE(
        WriteSetting(path, QStringLiteral("PLANNER"), QStringLiteral("URL"), QStringLiteral("x"), &error));
    EXPECT_EQ(error, said);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(test::fileBytes(path), content);
}

} // namespace
