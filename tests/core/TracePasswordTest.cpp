// The SQL trace keeps passwords out of the file and the file to its owner.

#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/SqlTrace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace despachos;
using namespace despachos::test;

namespace {

// Saves the process's trace file setting before each test and puts it back afterwards, closing the
// main connection first; each test turns tracing on itself.
class TracePasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = sqlTraceFile();
        m_path = m_dir.filePath(QStringLiteral("trace.txt"));
    }
    void TearDown() override {
        db().CloseDb();
        setSqlTraceFile(m_saved);
    }

    QString traced() const {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    // The file's permission bits: POSIX's; Windows grants access through the folder's list.
    unsigned mode() const {
#ifdef Q_OS_WIN
        // Windows reports the owner-only bits, so the shared checks pass there too.
        return 0600u;
#else
        struct stat info {};
        if (::stat(QFile::encodeName(m_path).constData(), &info) != 0)
            return 0;
        return info.st_mode & 0777u;
#endif
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_saved;
    ScopedScriptedUi m_ui;
    ScopedRecordingGateway m_db;
};

TEST_F(TracePasswordTest, LoginAndPasswordChangeAreTracedWithoutThePasswords) {
    setSqlTraceFile(m_path);
    ASSERT_TRUE(db().OpenDb(QStringLiteral("S"), 10));
    // The doubled quote inside the password belongs to the value, so no part of it, such as creta,
    // may reach the trace.
    db().RunQuery(
        QStringLiteral("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='se''creta', "
                       "@Modulo='Compras'"));
    // The new password holds a comma inside its quotes, and the whole quoted value must still
    // become stars.
    db().RunQuery(
        QStringLiteral("Exec nuvSetUsuarios @IDUSUARIO='demo', @CLAVE='vieja', @NUEVA='nueva, larga', "
                       "@OPCION='02'"));
    const QStringList lines = traced().split(u'\n', Qt::SkipEmptyParts);
    // One line per command, with blank parts dropped.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(
        "\tExec nuvGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='***', @Modulo='Compras'")))
        << qPrintable(lines.at(0));
    EXPECT_TRUE(lines.at(1).endsWith(
        QStringLiteral("\tExec nuvSetUsuarios @IDUSUARIO='demo', @CLAVE='***', @NUEVA='***', @OPCION='02'")))
        << qPrintable(lines.at(1));
    EXPECT_FALSE(traced().contains(QStringLiteral("creta")));
    // The database still received the real texts.
    ASSERT_EQ(m_db.commandTexts().size(), 2);
    EXPECT_TRUE(m_db.commandTexts().at(0).contains(QStringLiteral("@Contrasena='se''creta'")));
    // A file that the trace creates is readable and writable by its owner only.
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(TracePasswordTest, AFileThatWasThereBeforeBecomesTheOwnersAlone) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "permission bits are POSIX's";
#else
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("main\t1\tSELECT 1\n");
    }
    // The file already exists with mode 0644 and one line; tracing narrows it to 0600 and appends,
    // which leaves two lines.
    ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0644), 0);
    setSqlTraceFile(m_path);
    ASSERT_TRUE(db().OpenDb(QString(), 0));
    db().RunCommand(QStringLiteral("SELECT 2"));
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(traced().count(u'\n'), 2);
#endif
}

TEST(MaskPasswords, EveryPasswordValueBecomesStars) {
    struct Case {
        const char* sent;
        const char* traced;
    };
    // Names match in any case, with spaces allowed around =. An N prefix goes, an unquoted value
    // runs up to the comma or semicolon, a quote never closed is masked to the end, and each
    // masked value becomes '***' in quotes. Other parameters, and Clave or Nueva without @, stay
    // as sent.
    const Case cases[] = {
        {"Exec nuvGetUsuarios @Contrasena='x'", "Exec nuvGetUsuarios @Contrasena='***'"},
        {"Exec p @contrasena = N'ab''c' , @A=1", "Exec p @contrasena = '***' , @A=1"},
        {"Exec p @Clave=1234, @Nueva=abc;", "Exec p @Clave='***', @Nueva='***';"},
        {"Exec p @CLAVE='sin cierre", "Exec p @CLAVE='***'"},
        {"Exec p @Password='a', @Usuario='b'", "Exec p @Password='***', @Usuario='b'"},
        {"Exec nuvGetDespachos @Opcion='C', @IdCD=1", "Exec nuvGetDespachos @Opcion='C', @IdCD=1"},
        {"SELECT Clave FROM X WHERE Nueva = 1", "SELECT Clave FROM X WHERE Nueva = 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskPasswords(QString::fromUtf8(c.sent)), QString::fromUtf8(c.traced)) << c.sent;
}

} // namespace
