/*
 * Runs a tool as an ordinary child process through QProcess, and offers two text shortcuts over
 * runHostTool: the tool's standard output, or the text of a PDF.
 */
#include "HostTool.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace despachos::test {

HostToolRun runProgram(const QString& program, const QStringList& arguments, const HostToolOptions& options) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The options' variables are laid over the inherited environment, so a name that is already
    // set is replaced.
    for (const auto& [name, value] : options.environment)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    if (options.mergeErrors)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    HostToolRun run;
    if (!process.waitForStarted()) {
        run.failure = program + QStringLiteral(" did not start: ") + process.errorString();
        return run;
    }
    process.write(options.input);
    // Ending standard input lets a tool that reads to the end of its input finish; without this it
    // would wait until the time-out.
    process.closeWriteChannel();
    // On time-out the process is killed and reaped, finished stays false and code stays -1.
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.failure = program + QStringLiteral(" did not end within %1 s").arg(options.timeoutMs / 1000);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        run.failure = program + QStringLiteral(" crashed");
    } else {
        run.finished = true;
        run.code = process.exitCode();
    }
    // Output is read even when the run failed, so a caller can still see what the tool wrote
    // before it stopped.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString hostToolOutput(const QString& program, const QStringList& arguments) {
    const HostToolRun run = runHostTool(program, arguments);
    if (!run.finished)
        return QStringLiteral("<%1 did not finish: %2>").arg(program, run.failure);
    return QString::fromUtf8(run.out);
}

QString pdfText(const QString& path) {
    return hostToolOutput(QStringLiteral("pdftotext"),
                          {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

} // namespace despachos::test
