#include "HostTool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <windows.h>

// Under wine a Unix program started from a Windows program runs natively, but there is no process
// to wait for: wine's start.exe starts a shell script that runs the tool with its output going to
// files and writes the exit code last, which the test waits for.

namespace despachos::test {

namespace {

using WineUnixName = char*(CDECL*)(LPCWSTR);

// A function of wine's kernel32 (none on Windows itself); through void* as a function pointer of
// another type.
template <typename Function> Function kernel32(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

// The Unix path of a Windows path (a file that need not exist yet); empty when wine has none.
QString unixPath(const QString& path) {
    const auto unixName = kernel32<WineUnixName>("wine_get_unix_file_name");
    if (!unixName)
        return {};
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    char* name = unixName(native.c_str());
    if (!name)
        return {};
    QString translated = QString::fromLocal8Bit(name);
    HeapFree(GetProcessHeap(), 0, name);
    return translated;
}

// An absolute Windows path ("C:/...", "Z:\..."): the file's Unix path; any other text as it is.
QString forTheHost(const QString& text) {
    static const QRegularExpression windowsPath(QStringLiteral(R"(^[A-Za-z]:[/\\])"));
    return windowsPath.match(text).hasMatch() ? hostPath(text) : text;
}

QString quoted(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The exit code `timeout` gives a tool it stopped, and the shell's for a program it cannot find
// or run.
constexpr int TimedOut = 124;
constexpr int NotRunnable = 126;
constexpr int NotFound = 127;

HostToolRun runBesideWine(const QString& program, const QStringList& arguments,
                          const HostToolOptions& options) {
    HostToolRun run;
    QTemporaryDir folder;
    const QString here = unixPath(folder.path());
    if (!folder.isValid() || here.isEmpty()) {
        run.failure = QStringLiteral("no folder for ") + program;
        return run;
    }
    QFile input(folder.filePath(QStringLiteral("entrada")));
    if (!input.open(QIODevice::WriteOnly) || input.write(options.input) != options.input.size()) {
        run.failure = QStringLiteral("no input file for ") + program;
        return run;
    }
    input.close();
    const auto inFolder = [&here](const char* name) { return quoted(here + u'/' + QLatin1String(name)); };
    QString script = QStringLiteral("#!/bin/sh\n");
    for (const auto& [name, value] : options.environment)
        script += QStringLiteral("export %1=%2\n").arg(name, quoted(forTheHost(value)));
    // A little longer than the test's own time-out, so that `timeout` has stopped the tool first.
    script += QStringLiteral("timeout -k 5 %1 %2")
                  .arg((options.timeoutMs + 999) / 1000)
                  .arg(quoted(forTheHost(program)));
    for (const QString& argument : arguments)
        script += u' ' + quoted(forTheHost(argument));
    script += QStringLiteral(" < %1 > %2 2>%3\n")
                  .arg(inFolder("entrada"), inFolder("salida"),
                       options.mergeErrors ? QStringLiteral("&1") : inFolder("errores"));
    script += QStringLiteral("echo $? > %1 && mv %1 %2\n").arg(inFolder("codigo.tmp"), inFolder("codigo"));
    QFile file(folder.filePath(QStringLiteral("orden.sh")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0) {
        run.failure = QStringLiteral("no script for ") + program;
        return run;
    }
    file.close();

    // wine's start.exe starts the shell from a process of its own, which holds none of this
    // process's files and sockets (a Unix program started from here would inherit them all).
    std::wstring commandLine =
        L"start.exe /unix /bin/sh \"" + QString(here + QStringLiteral("/orden.sh")).toStdWString() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        run.failure = QStringLiteral("wine's start.exe did not start for ") + program;
        return run;
    }
    WaitForSingleObject(process.hProcess, DWORD(options.timeoutMs));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    const QString done = folder.filePath(QStringLiteral("codigo"));
    QDeadlineTimer deadline(options.timeoutMs + 30000);
    while (!QFile::exists(done) && !deadline.hasExpired())
        QThread::msleep(10);
    run.out = contents(folder.filePath(QStringLiteral("salida")));
    run.err = contents(folder.filePath(QStringLiteral("errores")));
    bool read = false;
    const int code = contents(done).trimmed().toInt(&read);
    if (!read)
        run.failure = program + QStringLiteral(" did not end");
    else if (code == TimedOut)
        run.failure = program + QStringLiteral(" did not end within %1 s").arg(options.timeoutMs / 1000);
    else if (code == NotRunnable || code == NotFound)
        run.failure = program + QStringLiteral(" did not start: ") + QString::fromUtf8(run.err + run.out);
    else if (code > 128)
        run.failure = program + QStringLiteral(" crashed");
    else {
        run.finished = true;
        run.code = code;
    }
    return run;
}

} // namespace

HostToolRun runHostTool(const QString& program, const QStringList& arguments,
                        const HostToolOptions& options) {
    return underWine() ? runBesideWine(program, arguments, options) : runProgram(program, arguments, options);
}

QString hostPath(const QString& path) {
    if (!underWine())
        return path;
    const QString translated = unixPath(QFileInfo(path).absoluteFilePath());
    return translated.isEmpty() ? path : translated;
}

bool underWine() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

} // namespace despachos::test
