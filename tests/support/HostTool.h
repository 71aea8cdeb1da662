#pragma once

// A tool of this machine that a test reads its results with (python3 with xlrd, pdftotext,
// pdftoppm, tsql, node...), run to its end: its exit code and what it wrote. On Debian (and on
// Windows itself) it is started as any program; a Windows test program under wine cannot start a
// Debian program that way, so there the tool runs natively beside wine, its arguments and
// variables that are absolute Windows paths turned into the Unix paths of the same files.
//
//     const HostToolRun pdf = runHostTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace despachos::test {

struct HostToolOptions {
    // Written to its standard input, which then ends.
    QByteArray input;
    // Variables set for it beside the test's own.
    QList<std::pair<QString, QString>> environment;
    // Standard error into standard output, in the order written.
    bool mergeErrors = false;
    // A tool still running after this long is stopped (and counts as not finished).
    int timeoutMs = 60000;
};

struct HostToolRun {
    // Started and ended within the time-out, by itself: code is its exit code.
    bool finished = false;
    int code = -1;
    QByteArray out;
    QByteArray err;
    // What went wrong when it did not finish: not started, stopped at the time-out, crashed.
    QString failure;
};

HostToolRun runHostTool(const QString& program, const QStringList& arguments,
                        const HostToolOptions& options = {});

// What the tool writes to its standard output, as text; "<program did not finish: why>" (which no
// check expects) when it did not run to its end.
QString hostToolOutput(const QString& program, const QStringList& arguments);

// The text of a PDF file as pdftotext lays it out (pages separated by form feeds).
QString pdfText(const QString& path);

// The tool as this system starts programs (QProcess): runHostTool's road on Debian and on a real
// Windows.
HostToolRun runProgram(const QString& program, const QStringList& arguments, const HostToolOptions& options);

// The path by which a tool of this machine names the file at `path`: under wine, the file's Unix
// path (for a path the test writes into the tool's own files); elsewhere `path` itself.
QString hostPath(const QString& path);

// Whether this program is a Windows program running under wine (false on Debian and on Windows).
bool underWine();

} // namespace despachos::test
