#include "DiskFaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace despachos::test {

namespace {

// Set in the runs inside: the folder of the small disk; "1" in the run as a plain user.
constexpr char SmallDiskVariable[] = "DESPACHOS_TEST_SMALL_DISK";
constexpr char PlainUserVariable[] = "DESPACHOS_TEST_PLAIN_USER";

// The whole run inside is one test of a few seconds; a hung one must not hang the test program.
constexpr int RunTimeoutMs = 120000;

QString currentTest() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
}

struct Run {
    bool started = false;
    int code = -1;
    QString output;
};

Run runProgram(const QString& program, const QStringList& arguments, const char* variable = nullptr,
               const QString& value = QString()) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (variable) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(variable), value);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted()) {
        run.output = process.errorString();
        return run;
    }
    run.started = true;
    if (!process.waitForFinished(RunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("no terminó en %1 ms\n").arg(RunTimeoutMs);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.code = process.exitCode();
    }
    run.output += QString::fromLocal8Bit(process.readAll());
    return run;
}

// Runs this test program, filtered to the test in progress, behind `wrapper`, and makes its
// outcome this test's: a failure with the run's output, a skip when it skipped.
void runInside(const QStringList& wrapper, const char* variable, const QString& value) {
    const QStringList arguments =
        wrapper.mid(1) + QStringList{QCoreApplication::applicationFilePath(),
                                     QStringLiteral("--gtest_filter=") + currentTest()};
    const Run run = runProgram(wrapper.first(), arguments, variable, value);
    if (run.code != 0) {
        ADD_FAILURE() << "the run inside failed (" << run.code << "):\n" << run.output.toStdString();
        return;
    }
    if (run.output.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << "skipped inside:\n" << run.output.toStdString();
    // A filter that matched nothing would pass without testing anything.
    if (!run.output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        ADD_FAILURE() << "the run inside did not run the test:\n" << run.output.toStdString();
}

void skip(const QString& why, const Run& probe) {
    GTEST_SKIP() << why.toStdString() << ": " << probe.output.toStdString();
}

} // namespace

bool FileSizeLimitsExist() {
    return true;
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    // Past the limit the kernel also sends SIGXFSZ, whose default ends the process: the write's
    // failure is what the test is after.
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    m_oldSoft = old.rlim_cur;
    m_oldHard = old.rlim_max;
    struct rlimit limit = old;
    limit.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
    const struct rlimit old { rlim_t(m_oldSoft), rlim_t(m_oldHard) };
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, m_oldSignal);
}

QString OnSmallDisk(qint64 bytes) {
    const QString inside = qEnvironmentVariable(SmallDiskVariable);
    if (!inside.isEmpty())
        return inside;
    const QTemporaryDir folder;
    const QString size = QString::number(bytes);
    // The mount is seen only inside the namespace: the folder outside stays empty.
    const QString mount = QStringLiteral("mount -t tmpfs -o size=%1,mode=0777 tmpfs \"$0\"").arg(size);
    const Run probe =
        runProgram(QStringLiteral("unshare"),
                   {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                    QStringLiteral("sh"), QStringLiteral("-c"), mount, folder.path()});
    if (probe.code != 0) {
        skip(QStringLiteral("no small disk can be mounted here (unshare --user --mount)"), probe);
        return {};
    }
    runInside({QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
               QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
               mount + QStringLiteral(" && shift && exec \"$@\""), folder.path(), QStringLiteral("-")},
              SmallDiskVariable, folder.path());
    return {};
}

bool AsPlainUser() {
    if (::geteuid() != 0 || qEnvironmentVariableIsSet(PlainUserVariable))
        return true;
    // Inside, the superuser outside is the user "nobody", who owns the test's files but has no
    // power over their permissions.
    const QStringList wrapper = {QStringLiteral("unshare"), QStringLiteral("--user"),
                                 QStringLiteral("--map-user=65534"), QStringLiteral("--map-group=65534")};
    const Run probe = runProgram(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral("true")});
    if (probe.code != 0) {
        skip(QStringLiteral("no user namespace can be made here to run as a plain user"), probe);
        return false;
    }
    runInside(wrapper, PlainUserVariable, QStringLiteral("1"));
    return false;
}

} // namespace despachos::test
