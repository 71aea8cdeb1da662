// The program's own start, run as the user runs it: what it loads before its login window shows.

#include "DemoDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

struct Start {
    int code = -1;
    QString log; // standard error, Qt's plug-in log included
};

// Runs the client until its login window has been painted, with Qt logging each plug-in folder
// it looks into.
Start startToTheLogin(const DemoDatabase& demo, const QString& home) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    // A windowed program on Windows logs to the debugger unless told otherwise.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("DESPACHOS_QUIT_AT_LOGIN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("DESPACHOS_INI"), demo.settingsPath());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(DESPACHOS_EXE), {});
    Start start;
    if (!process.waitForFinished(120000)) {
        process.kill();
        return start;
    }
    start.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    start.log = QString::fromUtf8(process.readAllStandardError());
    return start;
}

// The database's driver plug-ins, the printers' and the picture decoders' are loaded by the first
// connection, print or stored logo that needs them, after the login window shows.
TEST(Start, TheLoginWindowShowsWithoutTheDatabasePrinterOrPictureFormatPlugIns) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    demo.writeDemoConnection();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    const Start start = startToTheLogin(demo, home.path());
    ASSERT_EQ(start.code, 0) << start.log.toStdString();
    // The log is Qt's: the window system's plug-in is in it.
    EXPECT_TRUE(start.log.contains(QStringLiteral("/platforms\""))) << start.log.toStdString();
    for (const char* folder : {"/sqldrivers\"", "/printsupport\"", "/imageformats\""})
        EXPECT_FALSE(start.log.contains(QLatin1String(folder))) << folder << "\n" << start.log.toStdString();
}

} // namespace
} // namespace despachos::test
