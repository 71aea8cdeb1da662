#pragma once

// Reads a workbook back with Debian's xlrd, a reader of the format independent of ours.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace despachos::test {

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
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "xlrd refused the file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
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
