#pragma once

// What a program the printing tests read files with (pdftotext, pdffonts, qpdf) writes out.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace despachos::test {

inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace despachos::test
