// despachos-report against a server that accepts the connection and never answers: the report
// program must end with the driver's text within the time-out of the settings file, not wait
// for ever as a time-out of 0 would let the driver do.

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Far above the 2-second time-out configured below, far below a wait without end.
constexpr int HangBoundMs = 60000;

TEST(ReportTimeout, ListenerThatNeverAnswersIsToldWithTheServerAndTheDriverText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("Orbe.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[ODBC]\r\nConnectTimeout=2\r\nQueryTimeout=2\r\n");
    }
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const QString pdf = dir.filePath(QStringLiteral("despacho.pdf"));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESPACHOS_INI"), ini);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(DESPACHOS_REPORT_EXE),
                  {QStringLiteral("despachos"), QStringLiteral("--source"),
                   QStringLiteral("127.0.0.1,%1").arg(mute.serverPort()), QStringLiteral("--user"),
                   QStringLiteral("demo"), QStringLiteral("--trip"), QStringLiteral("1"),
                   QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(process.waitForStarted());
    const bool finished = process.waitForFinished(HangBoundMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(finished) << "despachos-report still waiting on a server that never answers";
    // A console program's messages end their lines in CR LF on Windows.
    const QString errors =
        QString::fromUtf8(process.readAllStandardError()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    // The program's own words name the server and what happened; the driver's text follows.
    const QString server = QStringLiteral("127.0.0.1,%1").arg(mute.serverPort());
    EXPECT_TRUE(errors.contains(
        QStringLiteral("despachos-report: No se pudo conectar con el servidor %1: no responde.\n")
            .arg(server)))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("Timeout expired"))) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
