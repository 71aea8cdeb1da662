#pragma once

// Reads a workbook back with Debian's xlrd, a reader of the format independent of ours.

#include "HostTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace despachos::test {

// Runs `script` (Python, xlrd imported by it) over the workbook at `path`, with `arguments` after
// it, and answers with what it wrote: JSON by convention. A file xlrd refuses, or a reader that
// does not finish, fails the test and answers nothing.
inline QByteArray runXlrd(const QString& script, const QString& path, const QStringList& arguments = {}) {
    HostToolOptions options;
    options.timeoutMs = 120000;
    const HostToolRun python =
        runHostTool(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral("-c"), script, path} + arguments, options);
    if (!python.finished) {
        ADD_FAILURE() << "xlrd did not finish: " << python.failure.toStdString();
        return {};
    }
    if (python.code != 0) {
        ADD_FAILURE() << "xlrd refused the file: " << python.err.toStdString();
        return {};
    }
    return python.out;
}

// The first sheet's rows, each cell as [type, value, date]: type 1 text, 2 number, 3 date (0 an
// empty cell), and for a date [year, month, day, hour, minute, second]. A file xlrd refuses fails
// the test and reads as no rows.
inline QJsonArray readSheetWithXlrd(const QString& path) {
    const QString script = QStringLiteral(
        "import sys, json, xlrd\n"
        "book = xlrd.open_workbook(sys.argv[1])\n"
        "s = book.sheet_by_index(0)\n"
        "def cell(r, c):\n"
        "    x = s.cell(r, c)\n"
        "    when = list(xlrd.xldate_as_tuple(x.value, book.datemode)) if x.ctype == 3 else []\n"
        "    return [x.ctype, x.value, when]\n"
        "sys.stdout.write(json.dumps([[cell(r, c) for c in range(s.ncols)] for r in range(s.nrows)]))\n");
    return QJsonDocument::fromJson(runXlrd(script, path)).array();
}

inline QJsonArray textCell(const QString& text) {
    return {1, text, QJsonArray{}};
}

inline QJsonArray numberCell(double value) {
    return {2, value, QJsonArray{}};
}

inline QJsonArray emptyCell() {
    return {0, QString(), QJsonArray{}};
}

} // namespace despachos::test
