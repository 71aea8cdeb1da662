// The programs under a file size limit (RLIMIT_FSIZE, `ulimit -f`): a write that would pass it
// fails like a write on a full disk instead of killing the program with SIGXFSZ. The protocol
// test server answers the session whose write failed with an error and goes on serving it and
// the others; despachos-report says it could not write its PDF and keeps the old file whole.
// Each program runs as a process of its own, under the limit and with SIGXFSZ as the system
// leaves it. Windows has no such limit on a process: this file is built on Unix only.

#include "DemoDatabase.h"
#include "FileTestSupport.h"
#include "RawTdsClient.h"
#include "ScriptedUi.h"
#include "TdsTestServer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace despachos::test {
namespace {

using tds::PacketType;
using tds::test::firstError;
using tds::test::loggedIn;
using tds::test::readReply;
using tds::test::sendMessage;

constexpr int WaitMs = 60000;

// Starts `program` with no file of it growing past `bytes`, and SIGXFSZ's default action (the
// end of the program) unless the program itself sets otherwise.
void startLimited(QProcess& process, const QString& program, const QStringList& arguments, rlim_t bytes) {
    process.setChildProcessModifier([bytes] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    process.start(program, arguments);
}

// Starts `despachos-db serve` on `database` under the limit; the port it listens on, 0 when it
// did not say.
std::uint16_t serveLimited(QProcess& serve, const QString& database, rlim_t bytes) {
    startLimited(
        serve, QStringLiteral(DESPACHOS_DB_EXE),
        {QStringLiteral("serve"), database, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")},
        bytes);
    if (!serve.waitForStarted())
        return 0;
    QString line;
    while (!line.endsWith(u'\n') && serve.waitForReadyRead(WaitMs))
        line += QString::fromUtf8(serve.readAllStandardOutput());
    const auto listening = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(line);
    return listening.hasMatch() ? std::uint16_t(listening.captured(1).toUInt()) : 0;
}

// The answer to one batch: its first error's number and text (0 and empty when none).
tds::test::FirstError ask(tds::SocketHandle socket, const std::string& text) {
    EXPECT_TRUE(sendMessage(socket, PacketType::SqlBatch, tds::test::batch(text)));
    const tds::test::Reply reply = readReply(socket, WaitMs);
    EXPECT_TRUE(reply.complete) << text;
    return firstError(reply.tokens);
}

TEST(FileSizeLimit, AWriteBeyondItFailsItsRequestAndTheServerServesOn) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    // Room in the database's log for a small write, not for one of every invoice (some 270 KB).
    const rlim_t limit = rlim_t{64} * 1024;
    QProcess serve;
    const std::uint16_t port = serveLimited(serve, demo.databasePath(), limit);
    ASSERT_NE(port, 0);
    const tds::SocketHandle writer = loggedIn(port);
    const tds::SocketHandle other = loggedIn(port);
    ASSERT_NE(writer, tds::NoSocket);
    ASSERT_NE(other, tds::NoSocket);

    const tds::test::FirstError refused = ask(writer, "UPDATE Facturas SET Peso = Peso + 1");
    EXPECT_NE(refused.number, 0u);
    EXPECT_NE(refused.text.find("disk"), std::string::npos) << refused.text;
    EXPECT_EQ(serve.state(), QProcess::Running) << serve.exitCode();

    // Both sessions go on, a small write goes through, and a new client is served.
    EXPECT_EQ(ask(other, "UPDATE Pilotos SET Nombre = 'PEQUENO' WHERE IdPiloto = 3").number, 0u);
    EXPECT_EQ(ask(writer, "SELECT IDVER FROM SYSDATA").number, 0u);
    const tds::SocketHandle later = loggedIn(port);
    EXPECT_GE(later, 0);
    tds::closeSocket(later);
    tds::closeSocket(writer);
    tds::closeSocket(other);
    serve.terminate();
    ASSERT_TRUE(serve.waitForFinished(WaitMs));
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_EQ(demo.sqlValue(QStringLiteral("SELECT Nombre FROM Pilotos WHERE IdPiloto = 3")).toString(),
              QStringLiteral("PEQUENO"));
}

TEST(FileSizeLimit, TheReportSaysItCouldNotWriteItsPdfAndKeepsTheOldOne) {
    DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    TdsTestServer server(demo.databasePath());
    ASSERT_TRUE(server.isValid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("estado.pdf"));
    const QByteArray old = QByteArray("el reporte de ayer\n").repeated(100);
    writeFile(pdf, old);

    QProcess report;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    report.setProcessEnvironment(environment);
    report.setWorkingDirectory(dir.path());
    // Far less than the report's PDF, far more than anything else the program writes.
    startLimited(report, QStringLiteral(DESPACHOS_REPORT_EXE),
                 {QStringLiteral("estado"), QStringLiteral("--source"), server.dataSource(),
                  QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--tipo"),
                  QStringLiteral("1"), QStringLiteral("--from"), QStringLiteral("01-Jan-2000"),
                  QStringLiteral("--to"), QStringLiteral("31-Dec-2099"), QStringLiteral("--pdf"), pdf},
                 rlim_t{16} * 1024);
    ASSERT_TRUE(report.waitForFinished(WaitMs));
    const QString errors = QString::fromUtf8(report.readAllStandardError());
    EXPECT_EQ(report.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(report.exitCode(), 73) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("despachos-report: No se pudo escribir el archivo ") + pdf +
                                QStringLiteral(": no se pudo grabar completo; el sistema no permite a este "
                                               "programa archivos tan grandes.\n")))
        << errors.toStdString();
    EXPECT_EQ(fileBytes(pdf), old);
}

} // namespace
} // namespace despachos::test
