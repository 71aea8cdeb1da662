/*
 * Saves XlsWriter sheets into temporary directories and reads them back with xlrd through
 * test::runXlrd, which runs a short Python script on the file and returns JSON. The read helpers
 * turn that JSON into Qt arrays, and the tests compare them cell by cell as [type, value] pairs or
 * as plain values. Each test first fills one or more sheets with setText, setNumber, setDate or
 * setDateTime, then calls save, saveWorkbook, toBytes or workbookBytes. The cases cover text and
 * number round trips, large shared string tables, very large files, refused cells, failed and
 * replacing saves, several sheets, the extension helper, surrogate pairs and dates.
 */
#include "printing/XlsWriter.h"

#include "XlrdTestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace despachos {
namespace {

// Reads a workbook with Debian's xlrd, an independent reader of the format, and answers with the
// sheet's name, size and, unless `summaryOnly`, every cell as [type, value] (type 1 text, 2 number).
QJsonObject readWithXlrd(const QString& path, bool summaryOnly = false) {
    // The script reads its mode from argv[2]. Only "cells" dumps every cell; any other mode adds
    // just the last row under 'last', which keeps the JSON small for a sheet that runs to MaxRows
    // rows.
    const QString script =
        QStringLiteral("import sys, json, xlrd\n"
                       "book = xlrd.open_workbook(sys.argv[1])\n"
                       "s = book.sheet_by_index(0)\n"
                       "out = {'sheets': book.nsheets, 'name': s.name, 'rows': s.nrows, 'cols': s.ncols}\n"
                       "if sys.argv[2] == 'cells':\n"
                       "    out['cells'] = [[[s.cell_type(r, c), s.cell_value(r, c)] for c in "
                       "range(s.ncols)] for r in range(s.nrows)]\n"
                       "else:\n"
                       "    r = s.nrows - 1\n"
                       "    out['last'] = [[s.cell_type(r, c), s.cell_value(r, c)] for c in range(s.ncols)]\n"
                       "sys.stdout.write(json.dumps(out))\n");
    const QString part = summaryOnly ? QStringLiteral("summary") : QStringLiteral("cells");
    // If the script prints no JSON object, fromJson gives a null document and object() is empty,
    // so every later lookup comes back empty and the comparisons fail.
    return QJsonDocument::fromJson(test::runXlrd(script, path, {part})).object();
}

// Only meaningful on output read with summaryOnly false, since only that output has 'cells'. Rows
// and columns count from zero, as they were written.
QJsonArray cell(const QJsonObject& book, int row, int column) {
    return book["cells"].toArray()[row].toArray()[column].toArray();
}

TEST(XlsWriter, IndependentReaderReadsTextsAndNumbers) {
    QTemporaryDir dir;
    XlsWriter sheet("Tiempos de Entrega");
    const QStringList headings = {"FACTURA", "CLIENTE", "DIAS", "PESO EST. Kg."};
    for (int c = 0; c < headings.size(); ++c)
        sheet.setText(0, c, headings[c]);
    sheet.setText(1, 0, "A-1001");
    // Non-ASCII Latin letters must come back unchanged, not as bytes of another encoding.
    sheet.setText(1, 1, "Ñandú");
    sheet.setNumber(1, 2, 1234.5);
    sheet.setNumber(1, 3, -0.25);
    sheet.setText(2, 1, "O'Brien \"el del ají\"");
    // An empty text is still a text cell: xlrd reads it as type 1 with "", unlike the cell at row
    // 2, column 0, which was never written.
    sheet.setText(2, 2, "");
    sheet.setNumber(2, 3, 0);
    // Cyrillic, CJK and an emoji (two UTF-16 units) in one string exercise characters outside
    // Latin-1.
    sheet.setText(3, 1, "Жук 漢字 😀");
    sheet.setNumber(3, 0, 1e15);
    const QString path = dir.filePath("tiempos.xls");
    QString error;
    ASSERT_TRUE(sheet.save(path, &error)) << error.toStdString();

    const QJsonObject book = readWithXlrd(path);
    EXPECT_EQ(book["sheets"].toInt(), 1);
    EXPECT_EQ(book["name"].toString(), "Tiempos de Entrega");
    // The extent is the highest row and column written, plus one: row 3 and column 3 are the last
    // written, so 4 and 4.
    EXPECT_EQ(book["rows"].toInt(), 4);
    EXPECT_EQ(book["cols"].toInt(), 4);
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(cell(book, 0, c), (QJsonArray{1, headings[c]}));
    EXPECT_EQ(cell(book, 1, 0), (QJsonArray{1, "A-1001"}));
    EXPECT_EQ(cell(book, 1, 1), (QJsonArray{1, "Ñandú"}));
    EXPECT_EQ(cell(book, 1, 2), (QJsonArray{2, 1234.5}));
    EXPECT_EQ(cell(book, 1, 3), (QJsonArray{2, -0.25}));
    EXPECT_EQ(cell(book, 2, 0)[0].toInt(), 0); // never written: empty
    EXPECT_EQ(cell(book, 2, 1), (QJsonArray{1, "O'Brien \"el del ají\""}));
    EXPECT_EQ(cell(book, 2, 2), (QJsonArray{1, ""}));
    EXPECT_EQ(cell(book, 2, 3), (QJsonArray{2, 0}));
    EXPECT_EQ(cell(book, 3, 0), (QJsonArray{2, 1e15}));
    EXPECT_EQ(cell(book, 3, 1), (QJsonArray{1, "Жук 漢字 😀"}));
}

TEST(XlsWriter, TenThousandRowsWithManyDistinctTextsSurviveTheRoundTrip) {
    // Enough distinct texts to spread the shared string table over many continuation records,
    // with strings of one-byte and of two-byte characters cut at record boundaries.
    QTemporaryDir dir;
    XlsWriter sheet;
    const int rows = 10000;
    // Every third row uses Ω, which Latin-1 lacks, so its string needs two-byte characters; the
    // others use ñ. Padding of r % 50 x's varies the lengths, e.g. r = 3 gives "Cliente Ω 3 xxx".
    auto textOf = [](int r) -> QString {
        return (r % 3 == 0 ? QStringLiteral("Cliente Ω %1 ") : QStringLiteral("Cliente ñ %1 ")).arg(r) +
               QString(r % 50, QChar(u'x'));
    };
    for (int r = 0; r < rows; ++r) {
        sheet.setText(r, 0, textOf(r));
        // The values run from -7000 at r = 0 to 7998.5 at r = 9999, covering negatives, zero at r
        // = 4666.67 never hit exactly, and fractions.
        sheet.setNumber(r, 1, r * 1.5 - 7000);
        sheet.setText(r, 2, r % 2 ? "SI" : "NO"); // repeated texts share one entry
    }
    const QString path = dir.filePath("grande.xls");
    QString error;
    ASSERT_TRUE(sheet.save(path, &error)) << error.toStdString();
    const QJsonObject book = readWithXlrd(path);
    ASSERT_EQ(book["rows"].toInt(), rows);
    ASSERT_EQ(book["cols"].toInt(), 3);
    const QJsonArray cells = book["cells"].toArray();
    int wrong = 0;
    // The loop stops after five mismatches, so a broken file reports a few rows instead of ten
    // thousand failures.
    for (int r = 0; r < rows && wrong < 5; ++r) {
        const QJsonArray row = cells[r].toArray();
        if (row[0].toArray() != QJsonArray{1, textOf(r)} ||
            row[1].toArray() != QJsonArray{2, r * 1.5 - 7000} ||
            row[2].toArray() != QJsonArray{1, r % 2 ? "SI" : "NO"}) {
            ADD_FAILURE() << "row " << r << ": "
                          << QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString();
            ++wrong;
        }
    }
}

TEST(XlsWriter, BigWorkbookNeedsExtraFatIndexSectors) {
    // More than 109 FAT sectors (about 7 MB): the compound file's header cannot list them all.
    QTemporaryDir dir;
    XlsWriter sheet;
    // Eight numeric columns on every allowed row are what make the file large; no string table is
    // needed for them.
    for (int r = 0; r < XlsWriter::MaxRows; ++r) {
        for (int c = 0; c < 8; ++c)
            sheet.setNumber(r, c, r + c / 10.0);
    }
    // One text in a ninth column, only on the last row, widens the sheet to 9 columns and puts a
    // text at the very last cell.
    sheet.setText(XlsWriter::MaxRows - 1, 8, "fin");
    const QString path = dir.filePath("enorme.xls");
    QString error;
    ASSERT_TRUE(sheet.save(path, &error)) << error.toStdString();
    // A 512-byte FAT sector holds 128 sector indexes, so 109 of them cover 109 × 128 sectors of
    // 512 bytes. Only a file larger than that needs FAT sectors beyond those the header lists.
    EXPECT_GT(QFile(path).size(), 109LL * 128 * 512);
    // The summary avoids turning millions of cells into JSON; only the size and the last row are
    // checked.
    const QJsonObject book = readWithXlrd(path, true);
    EXPECT_EQ(book["rows"].toInt(), XlsWriter::MaxRows);
    EXPECT_EQ(book["cols"].toInt(), 9);
    const QJsonArray last = book["last"].toArray();
    // On the last row r = MaxRows - 1, column 7 holds r + 7 / 10.0, i.e. r + 0.7.
    EXPECT_EQ(last[7].toArray(), (QJsonArray{2, (XlsWriter::MaxRows - 1) + 7 / 10.0}));
    EXPECT_EQ(last[8].toArray(), (QJsonArray{1, "fin"}));
}

TEST(XlsWriter, EmptyAndTinyWorkbooksAreValid) {
    QTemporaryDir dir;
    const QString path = dir.filePath("vacio.xls");
    XlsWriter empty;
    QString error;
    ASSERT_TRUE(empty.save(path, &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    // The file is written in whole 512-byte sectors.
    EXPECT_EQ(bytes.size() % 512, 0);
    // The workbook stream is at least 4096 bytes, so it never lives in the mini stream.
    EXPECT_GE(bytes.size(), 512 + 4096);
    const QJsonObject book = readWithXlrd(path);
    // A sheet created without a name is saved as "Hoja1".
    EXPECT_EQ(book["name"].toString(), "Hoja1");
    EXPECT_EQ(book["rows"].toInt(), 0);
}

TEST(XlsWriter, RefusesCellsOutsideTheSheetAndValuesWithoutCellForm) {
    XlsWriter sheet("a/b:c*d?e[f]g\\h que es un nombre demasiado largo");
    EXPECT_EQ(sheet.sheetName(), "a_b_c_d_e_f_g_h que es un nombr");
    EXPECT_FALSE(sheet.setText(XlsWriter::MaxRows, 0, "x"));
    EXPECT_FALSE(sheet.setText(0, XlsWriter::MaxColumns, "x"));
    EXPECT_FALSE(sheet.setText(-1, 0, "x"));
    EXPECT_FALSE(sheet.setNumber(0, 0, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(sheet.setNumber(0, 0, std::numeric_limits<double>::infinity()));
    // Refused writes add nothing, so the sheet still has no rows.
    EXPECT_EQ(sheet.rowCount(), 0);
    EXPECT_TRUE(sheet.setText(0, 0, "primero"));
    EXPECT_TRUE(sheet.setNumber(0, 0, 2)); // the last write of a cell wins
    // The long text is accepted here and only cut to MaxTextLength when saved, as the check on row
    // 1 shows.
    EXPECT_TRUE(sheet.setText(1, 0, QString(40000, QChar(u'x'))));

    QTemporaryDir dir;
    const QString path = dir.filePath("limites.xls");
    QString error;
    ASSERT_TRUE(sheet.save(path, &error));
    const QJsonObject book = readWithXlrd(path);
    EXPECT_EQ(cell(book, 0, 0), (QJsonArray{2, 2}));
    EXPECT_EQ(cell(book, 1, 0)[1].toString().size(), XlsWriter::MaxTextLength);
}

TEST(XlsWriter, FailedSaveLeavesNoFile) {
    QTemporaryDir dir;
    XlsWriter sheet;
    sheet.setText(0, 0, "x");
    // The directories in the path do not exist, so save must fail, give a message and leave
    // nothing at the path.
    const QString path = dir.filePath("no/existe/libro.xls");
    QString error;
    EXPECT_FALSE(sheet.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(XlsWriter, SaveReplacesAnExistingFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xls");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is 100000 bytes, larger than the new workbook.
        old.write(QByteArray(100000, 'z'));
    }
    XlsWriter sheet;
    sheet.setText(0, 0, "nuevo");
    QString error;
    ASSERT_TRUE(sheet.save(path, &error));
    // A size equal to toBytes shows the old bytes were dropped, not overwritten in place with a
    // tail left behind.
    EXPECT_EQ(QFile(path).size(), sheet.toBytes().size());
    EXPECT_EQ(cell(readWithXlrd(path), 0, 0), (QJsonArray{1, "nuevo"}));
}

// Every sheet of a workbook as xlrd reads it: [name, rows of cell values].
QJsonArray readSheetsWithXlrd(const QString& path) {
    const QString script = QStringLiteral("import sys, json, xlrd\n"
                                          "book = xlrd.open_workbook(sys.argv[1])\n"
                                          "sys.stdout.write(json.dumps([[s.name, [s.row_values(r) for r in "
                                          "range(s.nrows)]] for s in book.sheets()]))\n");
    return QJsonDocument::fromJson(test::runXlrd(script, path)).array();
}

TEST(XlsWriter, WorkbookOfSeveralSheetsSharesItsStringsAndKeepsTheirOrder) {
    XlsWriter figures("Cifras");
    figures.setText(0, 0, "CONCEPTO");
    figures.setText(0, 1, "VALOR");
    figures.setText(1, 0, "Facturas entregadas");
    figures.setNumber(1, 1, 42);
    XlsWriter days("Por día");
    days.setText(0, 0, "FECHA");
    // "VALOR" on both sheets checks that a string shared across sheets reads back on each.
    days.setText(0, 1, "VALOR"); // a text the first sheet has too
    days.setText(1, 0, "01-Mar-2024");
    days.setNumber(1, 1, 1234.5);
    // Sheet names that differ only in case clash, so this one is saved as "cifras (2)".
    XlsWriter empty("cifras"); // the same name as the first, but for the case
    XlsWriter last("Último");
    for (int row = 0; row < 3000; ++row) // enough strings to continue the shared table
        last.setText(row, 0, QStringLiteral("Cliente número %1").arg(row));

    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xls");
    QString error;
    ASSERT_TRUE(XlsWriter::saveWorkbook({&figures, &days, &empty, &last}, path, &error))
        << error.toStdString();
    const QJsonArray sheets = readSheetsWithXlrd(path);
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[0].toArray()[0].toString(), "Cifras");
    EXPECT_EQ(sheets[0].toArray()[1].toArray(),
              (QJsonArray{QJsonArray{"CONCEPTO", "VALOR"}, QJsonArray{"Facturas entregadas", 42}}));
    EXPECT_EQ(sheets[1].toArray()[0].toString(), "Por día");
    EXPECT_EQ(sheets[1].toArray()[1].toArray(),
              (QJsonArray{QJsonArray{"FECHA", "VALOR"}, QJsonArray{"01-Mar-2024", 1234.5}}));
    EXPECT_EQ(sheets[2].toArray()[0].toString(), "cifras (2)");
    EXPECT_TRUE(sheets[2].toArray()[1].toArray().isEmpty());
    const QJsonArray lastRows = sheets[3].toArray()[1].toArray();
    ASSERT_EQ(lastRows.size(), 3000);
    EXPECT_EQ(lastRows[2999].toArray(), QJsonArray{"Cliente número 2999"});
    // One sheet alone is the same workbook as before.
    EXPECT_EQ(XlsWriter::workbookBytes({&figures}), figures.toBytes());
}

struct ExtensionCase {
    const char* chosen;
    const char* expected;
};

class EnsureXlsExtensionTest : public testing::TestWithParam<ExtensionCase> {};

TEST_P(EnsureXlsExtensionTest, AppendsOnlyWhenMissing) {
    EXPECT_EQ(EnsureXlsExtension(QString::fromUtf8(GetParam().chosen)),
              QString::fromUtf8(GetParam().expected));
}

// The check ignores case, so ".XLS" and ".Xls" are kept. Only the last suffix counts, so ".xlsx"
// and ".xls.txt" get ".xls" appended, and "tiempos." becomes "tiempos..xls". An empty name stays
// empty.
INSTANTIATE_TEST_SUITE_P(Names, EnsureXlsExtensionTest,
                         testing::Values(ExtensionCase{"/tmp/tiempos", "/tmp/tiempos.xls"},
                                         ExtensionCase{"/tmp/tiempos.xls", "/tmp/tiempos.xls"},
                                         ExtensionCase{"/tmp/TIEMPOS.XLS", "/tmp/TIEMPOS.XLS"},
                                         ExtensionCase{"/tmp/tiempos.Xls", "/tmp/tiempos.Xls"},
                                         ExtensionCase{"/tmp/tiempos.xlsx", "/tmp/tiempos.xlsx.xls"},
                                         ExtensionCase{"/tmp/tiempos.xls.txt", "/tmp/tiempos.xls.txt.xls"},
                                         ExtensionCase{"/tmp/tiempos.", "/tmp/tiempos..xls"},
                                         ExtensionCase{"", ""}));

// Characters outside the Basic Multilingual Plane are two UTF-16 units each. A reader decodes each
// record's part of a string on its own, so a pair split across CONTINUE records, or cut in half at
// a length limit, makes the whole workbook unreadable.
TEST(XlsWriter, SurrogatePairsAreNeverSplitOrCut) {
    // One character of two UTF-16 units.
    const QString clef = QStringLiteral("\U0001D11E");
    // Row r holds its number and then r % 17 + 1 clefs: row 0 has one and row 16 has seventeen, so
    // lengths vary and pairs land at many offsets.
    auto textOf = [&clef](int row) -> QString { return QString::number(row) + clef.repeated(row % 17 + 1); };
    // "Ruta" is 4 units and 14 clefs are 28, giving 32. Cutting at 31 would split the last pair,
    // so the name keeps 13 clefs, 30 units.
    XlsWriter sheet(QStringLiteral("Ruta") + clef.repeated(14)); // 32 units: one pair past 31
    const int rows = 2000;                                       // the strings span many records
    for (int row = 0; row < rows; ++row)
        sheet.setText(row, 0, textOf(row));
    sheet.setText(rows, 0, QStringLiteral("x") + clef.repeated(20000)); // the limit falls mid-pair

    QTemporaryDir dir;
    const QString path = dir.filePath("astral.xls");
    QString error;
    ASSERT_TRUE(sheet.save(path, &error)) << error.toStdString();
    const QJsonArray sheets = readSheetsWithXlrd(path);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].toArray()[0].toString(), QStringLiteral("Ruta") + clef.repeated(13));
    const QJsonArray values = sheets[0].toArray()[1].toArray();
    ASSERT_EQ(values.size(), rows + 1);
    int wrong = 0;
    for (int row = 0; row < rows && wrong < 5; ++row) {
        if (values[row].toArray() != QJsonArray{textOf(row)}) {
            ADD_FAILURE() << "row " << row;
            ++wrong;
        }
    }
    // The kept text is "x" and 16383 whole clefs, 32767 units: the cut drops the pair that would
    // cross the limit instead of keeping half of it.
    EXPECT_EQ(values[rows].toArray(), QJsonArray{QString(QStringLiteral("x") + clef.repeated(16383))});
}

// Each cell of the first sheet as xlrd reads it with its formats: [type, value, format, date]
// where type 3 is a date, format is the cell's number format and date the value as
// [year, month, day, hour, minute, second] (empty for any other cell).
QJsonArray readDatesWithXlrd(const QString& path) {
    const QString script = QStringLiteral(
        "import sys, json, xlrd\n"
        "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = book.sheet_by_index(0)\n"
        "def cell(r, c):\n"
        "    x = s.cell(r, c)\n"
        "    fmt = book.format_map[book.xf_list[x.xf_index].format_key].format_str\n"
        "    when = list(xlrd.xldate_as_tuple(x.value, book.datemode)) if x.ctype == 3 else []\n"
        "    return [x.ctype, x.value, fmt, when]\n"
        "sys.stdout.write(json.dumps([[cell(r, c) for c in range(s.ncols)] for r in range(s.nrows)]))\n");
    return QJsonDocument::fromJson(test::runXlrd(script, path)).array();
}

TEST(XlsWriter, DatesAreDatesToAnIndependentReader) {
    XlsWriter sheet;
    sheet.setText(0, 0, "FECHA");
    EXPECT_TRUE(sheet.setDate(1, 0, QDate(2021, 3, 5)));
    EXPECT_TRUE(sheet.setDateTime(1, 1, QDateTime(QDate(2021, 3, 5), QTime(15, 4, 5))));
    // The earliest date accepted here is 1900-03-01; 1900-02-28 and 1899-12-31 below are refused.
    EXPECT_TRUE(sheet.setDate(1, 2, QDate(1900, 3, 1)));
    // 44260 is the serial that 2021-03-05 reads back as in the first cell of row 1. The two cells
    // differ only in format, so this one checks that a date cell is more than its number.
    EXPECT_TRUE(sheet.setNumber(1, 3, 44260));
    // Days Excel counts wrongly, and no date at all, have no date cell.
    EXPECT_FALSE(sheet.setDate(2, 0, QDate(1900, 2, 28)));
    EXPECT_FALSE(sheet.setDateTime(2, 1, QDateTime(QDate(1899, 12, 31), QTime(8, 0))));
    EXPECT_FALSE(sheet.setDate(2, 2, QDate()));
    EXPECT_FALSE(sheet.setDateTime(2, 3, QDateTime()));
    EXPECT_FALSE(sheet.setDate(0, XlsWriter::MaxColumns, QDate(2021, 3, 5)));
    // Every write on row 2 was refused, so only rows 0 and 1 exist.
    EXPECT_EQ(sheet.rowCount(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath("fechas.xls");
    QString error;
    ASSERT_TRUE(sheet.save(path, &error)) << qPrintable(error);
    const QJsonArray cells = readDatesWithXlrd(path);
    ASSERT_EQ(cells.size(), 2);
    const QJsonArray row = cells[1].toArray();
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0].toArray(), (QJsonArray{3, 44260, "dd-mmm-yyyy", QJsonArray{2021, 3, 5, 0, 0, 0}}));
    EXPECT_EQ(row[1].toArray()[0], 3);
    EXPECT_EQ(row[1].toArray()[2], "dd-mmm-yyyy hh:mm:ss AM/PM");
    EXPECT_EQ(row[1].toArray()[3], (QJsonArray{2021, 3, 5, 15, 4, 5}));
    EXPECT_EQ(row[2].toArray()[3], (QJsonArray{1900, 3, 1, 0, 0, 0}));
    // A number stays a number, in the general format.
    EXPECT_EQ(row[3].toArray(), (QJsonArray{2, 44260, "General", QJsonArray{}}));
    // The heading stays a text cell, type 1, beside the dates.
    EXPECT_EQ(cells[0].toArray()[0].toArray()[0], 1);
}

} // namespace
} // namespace despachos
