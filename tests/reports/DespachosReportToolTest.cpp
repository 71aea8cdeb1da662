// despachos-report, the batch program, run as a separate process on a copy of the demo database.

#include "DemoDatabase.h"
#include "DiskFaults.h"
#include "DocumentTestSupport.h"
#include "FileTestSupport.h"
#include "XlrdTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

namespace despachos {
namespace {

// Result of one run: code stays -1 when the run timed out and was killed, is -2 when the process
// crashed, and otherwise holds the exit code; out and err are the standard streams decoded as
// UTF-8.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

Outcome runTool(const QString& folder, const QStringList& arguments,
                const QString& fontConfiguration = QString()) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!fontConfiguration.isEmpty())
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfiguration);
    // The display variables are removed so no run depends on a desktop session.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses offscreen itself
    process.setProcessEnvironment(environment);
    // DESPACHOS_REPORT_EXE is a build-time macro holding the program's path.
    process.start(QStringLiteral(DESPACHOS_REPORT_EXE), arguments);
    Outcome outcome;
    // A run gets two minutes; after that the process is killed and the outcome keeps code -1 with
    // empty streams, which fails every exit-code expectation.
    if (!process.waitForFinished(120000)) {
        process.kill();
        return outcome;
    }
    // A crash is reported as -2, so it never matches 0 or any expected exit code.
    outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// The source and user options most cases share; the database path is relative to the working
// folder runTool sets.
const QStringList Source{"--source", "sqlite:demo.sqlite", "--user", "demo"};

// One bad command line: a name for the test, the arguments, and a fragment standard error must
// contain.
struct UsageCase {
    const char* what;
    QStringList arguments;
    const char* message;
};

class ReportToolUsage : public ::testing::TestWithParam<UsageCase> {};

// Each bad command line must exit 64, give its reason and point to --help on standard error, and
// leave no .pdf or .xls in the folder.
TEST_P(ReportToolUsage, BadArgumentsExit64WithAReason) {
    const UsageCase c = GetParam();
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    const Outcome outcome = runTool(demo.folder(), c.arguments);
    EXPECT_EQ(outcome.code, 64) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(c.message))) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("--help"));
    // Any output file created counts, including the x.pdf or x.xls the case names.
    EXPECT_EQ(QDir(demo.folder()).entryList({"*.pdf", "*.xls"}, QDir::Files).size(), 0);
}

// Covers missing or unknown documents, missing required options, malformed values (trip 1x or 0,
// an ISO date, 30 February, tipo 5), conflicting or foreign options and repeats; "no output"
// passes neither --pdf nor --xls.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportToolUsage,
    ::testing::Values(
        UsageCase{"nothing", {}, "falta el documento"},
        UsageCase{"unknown document", QStringList{"facturas"} + Source + QStringList{"--pdf", "x.pdf"},
                  "documento desconocido: facturas"},
        UsageCase{"no trip", QStringList{"despachos"} + Source + QStringList{"--pdf", "x.pdf"},
                  "falta --trip"},
        UsageCase{"no source",
                  {"recepciones", "--user", "demo", "--trip", "1", "--pdf", "x.pdf"},
                  "falta --source"},
        UsageCase{"trip not a number",
                  QStringList{"despachos"} + Source + QStringList{"--trip", "1x", "--pdf", "x.pdf"},
                  "--trip debe ser un número entero positivo"},
        UsageCase{"trip zero",
                  QStringList{"despachos"} + Source + QStringList{"--trip", "0", "--pdf", "x.pdf"},
                  "--trip debe ser un número entero positivo"},
        UsageCase{"no output",
                  QStringList{"recogen"} + Source + QStringList{"--serie", "FZ", "--numero", "1"},
                  "falta --pdf"},
        UsageCase{"xls of a sheet",
                  QStringList{"despachos"} + Source + QStringList{"--trip", "1", "--xls", "x.xls"},
                  "solo se escribe como PDF"},
        UsageCase{"both outputs",
                  QStringList{"tiempos"} + Source +
                      QStringList{"--from", "01-Mar-2024", "--to", "31-Mar-2024", "--pdf", "x.pdf", "--xls",
                                  "x.xls"},
                  "indique --pdf o --xls"},
        UsageCase{"iso date",
                  QStringList{"tiempos"} + Source +
                      QStringList{"--from", "2024-03-01", "--to", "31-Mar-2024", "--pdf", "x.pdf"},
                  "--from no es una fecha dd-MMM-yyyy: 2024-03-01"},
        UsageCase{
            "no such day",
            QStringList{"estado"} + Source +
                QStringList{"--tipo", "1", "--from", "01-Feb-2024", "--to", "30-Feb-2024", "--pdf", "x.pdf"},
            "--to no es una fecha"},
        UsageCase{
            "type five",
            QStringList{"estado"} + Source +
                QStringList{"--tipo", "5", "--from", "01-Mar-2024", "--to", "31-Mar-2024", "--pdf", "x.pdf"},
            "--tipo debe ser 1, 2, 3 o 4"},
        UsageCase{"option of another document",
                  QStringList{"recepciones"} + Source +
                      QStringList{"--trip", "1", "--tipo", "1", "--pdf", "x.pdf"},
                  "--tipo no corresponde al documento recepciones"},
        UsageCase{"unknown option",
                  QStringList{"recepciones"} + Source + QStringList{"--trip", "1", "--copias", "2"},
                  "opción desconocida: --copias"},
        UsageCase{"repeated option",
                  QStringList{"recepciones"} + Source +
                      QStringList{"--trip", "1", "--trip", "2", "--pdf", "x.pdf"},
                  "--trip se indicó más de una vez"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) {
        // Test names may not contain spaces, so "trip not a number" becomes trip_not_a_number.
        QString name = QString::fromUtf8(param.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// --help writes the usage to standard output and exits 0; the lines checked include the column
// spacing of the usage table, so a change in that alignment fails here.
TEST(ReportTool, HelpPrintsTheUsage) {
    test::DemoDatabase demo;
    const Outcome outcome = runTool(demo.folder(), {"--help"});
    EXPECT_EQ(outcome.code, 0);
    for (const char* line :
         {"despachos-report despachos   --source S --user U --trip N --pdf ARCHIVO",
          "despachos-report tiempos     --source S --user U --from D --to D (--pdf ARCHIVO | --xls "
          "ARCHIVO)",
          "Códigos de salida"})
        EXPECT_TRUE(outcome.out.contains(QString::fromUtf8(line))) << line;
}

TEST(ReportTool, DatabaseThatCannotBeOpenedExits1) {
    test::DemoDatabase demo;
    // otra.sqlite does not exist in the demo folder, so opening fails and the run must exit 1
    // without writing r.pdf.
    const Outcome outcome = runTool(demo.folder(), {"recepciones", "--source", "sqlite:otra.sqlite", "--user",
                                                    "demo", "--trip", "1", "--pdf", "r.pdf"});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains("No se encontró la base de datos")) << outcome.err.toStdString();
    EXPECT_FALSE(QFile::exists(demo.folder() + "/r.pdf"));
}

// With the detail table dropped the database still opens but the data call fails; the run must
// exit 1 with the program's prefix on standard error and write no file.
TEST(ReportTool, FailingDataCallExits1) {
    test::DemoDatabase demo;
    // A damaged database answers the data call with an error.
    ASSERT_TRUE(demo.sqlExec("DROP TABLE DespachosDetalle"));
    const Outcome outcome = runTool(demo.folder(), QStringList{"recepciones"} + Source +
                                                       QStringList{"--trip", "1", "--pdf", "r.pdf"});
    EXPECT_EQ(outcome.code, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("despachos-report: "));
    EXPECT_FALSE(QFile::exists(demo.folder() + "/r.pdf"));
}

// The user operador lacks DI0, so reprinting a trip that exists is refused with 77 and no PDF.
// Taking the lowest trip in DespachosDetalle means the refusal comes from the permission, not from
// an empty trip.
TEST(ReportTool, ReprintOfASheetNeedsDI0) {
    test::DemoDatabase demo;
    const int trip = demo.sqlValue("SELECT MIN(Numero) FROM DespachosDetalle").toInt();
    const Outcome refused =
        runTool(demo.folder(), {"despachos", "--source", "sqlite:demo.sqlite", "--user", "operador", "--trip",
                                QString::number(trip), "--pdf", "d.pdf"});
    EXPECT_EQ(refused.code, 77);
    EXPECT_TRUE(refused.err.contains("el usuario operador no tiene permiso para reimprimir despachos (DI0)"))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(demo.folder() + "/d.pdf"));
}

// Trip 999999 is taken to be absent from the demo data; a trip with no rows must exit 65 and write
// nothing.
TEST(ReportTool, ATripWithoutRowsExits65) {
    test::DemoDatabase demo;
    const Outcome outcome = runTool(demo.folder(), QStringList{"recepciones"} + Source +
                                                       QStringList{"--trip", "999999", "--pdf", "r.pdf"});
    EXPECT_EQ(outcome.code, 65);
    EXPECT_TRUE(outcome.err.contains("el despacho 999999 no tiene documentos que imprimir"));
    EXPECT_FALSE(QFile::exists(demo.folder() + "/r.pdf"));
}

// The folders no/existe do not exist under the demo folder, so the write must fail with 73 and a
// message naming both the file and the missing folder.
TEST(ReportTool, OutputThatCannotBeWrittenExits73) {
    test::DemoDatabase demo;
    const Outcome outcome =
        runTool(demo.folder(), QStringList{"estado"} + Source +
                                   QStringList{"--tipo", "2", "--from", "01-Jan-2000", "--to", "31-Dec-2099",
                                               "--pdf", "no/existe/e.pdf"});
    EXPECT_EQ(outcome.code, 73);
    // The message names the paths with the system's own separators.
    const QString file = QDir::toNativeSeparators("no/existe/e.pdf");
    const QString folder = QDir::toNativeSeparators("no/existe");
    EXPECT_TRUE(outcome.err.contains("No se pudo escribir el archivo " + file + ": la carpeta "))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(folder + " no existe.")) << outcome.err.toStdString();
}

// For each output kind, an old file sits on a small disk whose writes are then refused as full.
// The run must exit 73 with the disk-space message and leave the old bytes unchanged, so the old
// file may not be truncated before the new one is complete.
TEST(ReportTool, AFullDiskKeepsTheOldFileAndExits73) {
    // OnSmallDisk gives a folder on a 128 KiB disk, or an empty string where none can be made; the
    // test then returns without checking anything.
    const QString disk = test::OnSmallDisk(128 * 1024);
    if (disk.isEmpty())
        return;
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    // 100 copies of a 19-byte line make 1900 bytes, so any truncation or partial overwrite changes
    // the bytes compared at the end.
    const QByteArray old = QByteArray("el reporte de ayer\n").repeated(100);
    const QStringList range{"--from", "01-Jan-2000", "--to", "31-Dec-2099"};
    // Each argument list ends in --xls or --pdf with no value; the loop appends the target path.
    const struct {
        QStringList arguments;
        const char* file;
    } cases[] = {
        {QStringList{"tiempos"} + Source + range + QStringList{"--xls"}, "tiempos.xls"},
        {QStringList{"tiempos"} + Source + range + QStringList{"--pdf"}, "tiempos.pdf"},
        {QStringList{"estado"} + Source + QStringList{"--tipo", "1"} + range + QStringList{"--pdf"},
         "estado.pdf"},
    };
    for (const auto& c : cases) {
        const QString path = QDir(disk).filePath(c.file);
        test::writeFile(path, old);
        Outcome outcome;
        {
            // The refused writes last only for the run, so reading the file back and removing it
            // afterwards work normally.
            const test::RefusedWrites refused(test::DiskFault::FullDisk, disk);
            outcome = runTool(demo.folder(), c.arguments + QStringList{path});
        }
        EXPECT_EQ(outcome.code, 73) << c.file << outcome.err.toStdString();
        // The message must appear whole, from the prefix to the trailing newline, with the path
        // exactly as it was passed.
        EXPECT_TRUE(
            outcome.err.contains("despachos-report: No se pudo escribir el archivo " + path +
                                 ": no se pudo grabar completo; revise que haya espacio en el disco.\n"))
            << outcome.err.toStdString();
        EXPECT_EQ(test::fileBytes(path), old) << c.file;
        // Removing the file means the next case starts from a freshly written old file.
        QFile::remove(path);
    }
}

// One document to print: the subcommand, then its own options with {trip}, {serie} and {numero}
// placeholders filled from the demo data, and a title the PDF text must contain.
struct DocumentCase {
    const char* what;
    QStringList arguments; // after the source and user
    const char* title;
};

class ReportToolDocument : public ::testing::TestWithParam<DocumentCase> {};

// Each document must exit 0 and write a file starting with %PDF-. Its text must hold the company
// name from SYSDATA, the title, the user, a print time and a PAGINA: 1 DE: n footer.
TEST_P(ReportToolDocument, WritesARealPdfWithCompanyUserAndFooter) {
    const DocumentCase c = GetParam();
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    const QString trip = demo.sqlValue("SELECT MIN(Numero) FROM DespachosDetalle").toString();
    // The first invoice by series and number that needs no route feeds the recogen case; if no row
    // comes back, value(0) gives an empty list and the placeholders become empty.
    const QVariantList pickup =
        demo.sql("SELECT Serie, Numero FROM Facturas WHERE RequiereRuta = 0 ORDER BY Serie, Numero").value(0);
    QStringList arguments = c.arguments;
    arguments.replaceInStrings("{trip}", trip);
    arguments.replaceInStrings("{serie}", pickup.value(0).toString());
    arguments.replaceInStrings("{numero}", pickup.value(1).toString());
    // The subcommand is taken off the front so Source can go between it and the document's own
    // options.
    const QString command = arguments.takeFirst();

    const Outcome outcome =
        runTool(demo.folder(), QStringList{command} + Source + arguments + QStringList{"--pdf", "out.pdf"});
    ASSERT_EQ(outcome.code, 0) << outcome.err.toStdString();
    const QString path = demo.folder() + "/out.pdf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    const QString text = test::pdfText(path);
    EXPECT_TRUE(text.contains(demo.sqlValue("SELECT NOMCORP FROM SYSDATA").toString())) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.title)));
    EXPECT_TRUE(text.contains("demo"));
    // A print time such as 05-Mar-2024 14:03:09, with the month as a capitalised three-letter
    // abbreviation.
    EXPECT_TRUE(
        QRegularExpression("\\d{2}-[A-Z][a-z]{2}-\\d{4}\\s+\\d{2}:\\d{2}:\\d{2}").match(text).hasMatch());
    EXPECT_TRUE(QRegularExpression("PAGINA:\\s+1\\s+DE:\\s+\\d+").match(text).hasMatch());
}

// The estado case passes --to=31-dec-2099, so the option=value form and a lowercase month must
// also be accepted.
INSTANTIATE_TEST_SUITE_P(
    Documents, ReportToolDocument,
    ::testing::Values(DocumentCase{"despachos", {"despachos", "--trip", "{trip}"}, "DESPACHOS DE PRODUCTOS"},
                      DocumentCase{"recepciones",
                                   {"recepciones", "--trip", "{trip}"},
                                   "RECEPCION DE DOCUMENTOS DE DESPACHOS"},
                      DocumentCase{"recogen",
                                   {"recogen", "--serie", "{serie}", "--numero", "{numero}"},
                                   "HOJA DE ENTREGA DE PRODUCTOS"},
                      DocumentCase{"estado",
                                   {"estado", "--tipo", "3", "--from", "01-Jan-2000", "--to=31-dec-2099"},
                                   "3.- PENDIENTES DE DESPACHO - DESPACHOS"},
                      DocumentCase{"tiempos",
                                   {"tiempos", "--from", "01-Jan-2000", "--to", "31-Dec-2099"},
                                   "REPORTE DE TIEMPOS DE ENTREGA"}),
    [](const ::testing::TestParamInfo<DocumentCase>& param) { return std::string(param.param.what); });

// The tiempos report as .xls, read back with xlrd, must have a header row plus one row per invoice
// whose Estado is 'E'.
TEST(ReportTool, TiemposAsSpreadsheet) {
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    const int delivered = demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Estado = 'E'").toInt();
    ASSERT_GT(delivered, 0);
    const Outcome outcome = runTool(demo.folder(), QStringList{"tiempos"} + Source +
                                                       QStringList{"--from", "01-Jan-2000", "--to",
                                                                   "31-Dec-2099", "--xls", "tiempos.xls"});
    ASSERT_EQ(outcome.code, 0) << outcome.err.toStdString();
    // The script prints the row count and the header row joined by '|'; empty parts are dropped,
    // so exactly two lines are expected.
    const QStringList lines =
        QString::fromUtf8(test::runXlrd("import sys, xlrd\n"
                                        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                        "print(s.nrows)\n"
                                        "print('|'.join(str(v) for v in s.row_values(0)))\n",
                                        demo.folder() + "/tiempos.xls"))
            .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toInt(), delivered + 1);
    // The third header is empty, hence the two '|' in a row.
    EXPECT_EQ(lines[1], "FACTURA|CLIENTE||FECHA|ENTREGA|DIAS|PESO EST. Kg.");
    // Typed as the list export types its cells: both dates as dates, days and weights as numbers,
    // the weights to the cent as printed.
    const QJsonArray cells = test::readSheetWithXlrd(demo.folder() + "/tiempos.xls");
    ASSERT_EQ(cells.size(), delivered + 1);
    for (qsizetype row = 1; row < cells.size(); ++row) {
        SCOPED_TRACE(row);
        const QJsonArray cellsOfRow = cells[row].toArray();
        ASSERT_EQ(cellsOfRow.size(), 7);
        // Each cell is a pair whose first value is xlrd's cell type: 3 for a date and 2 for a
        // number, checked in columns 3 to 6.
        EXPECT_EQ(cellsOfRow[3].toArray()[0].toInt(), 3);
        EXPECT_EQ(cellsOfRow[4].toArray()[0].toInt(), 3);
        EXPECT_EQ(cellsOfRow[5].toArray()[0].toInt(), 2);
        EXPECT_EQ(cellsOfRow[6].toArray()[0].toInt(), 2);
        const double weight = cellsOfRow[6].toArray()[1].toDouble();
        // The weight must already equal itself rounded to two decimals, as 12.35 does and
        // 12.349999 does not.
        EXPECT_EQ(std::round(weight * 100) / 100, weight);
        // One failing row shows the problem, so the loop stops instead of repeating the same
        // failures on every row.
        if (HasFailure())
            break;
    }
}

TEST(ReportTool, CharactersOfBothPlanesReadBackInEveryRun) {
    // A customer whose name mixes characters the declared faces lack with one they draw outside
    // the first plane: each run maps every character back to itself.
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    const QString trip = demo.sqlValue("SELECT MIN(Numero) FROM DespachosDetalle").toString();
    // CJK characters, a space and an emoji from outside the first plane.
    const QString name = QStringLiteral("東京 😀");
    // The name goes to every customer with an invoice on the lowest trip, so that trip's despachos
    // sheet prints it.
    ASSERT_TRUE(demo.sqlExec("UPDATE Clientes SET TNombre = ? WHERE IdCliente IN "
                             "(SELECT f.IdCliente FROM Facturas f JOIN DespachosDetalle d "
                             "ON d.Serie = f.Serie AND d.NumeroF = f.Numero WHERE d.Numero = ?)",
                             {name, trip}));
    // Twenty runs with the same font configuration, so a mapping that holds only some of the time
    // still fails.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const Outcome outcome = runTool(
            demo.folder(), QStringList{"despachos"} + Source + QStringList{"--trip", trip, "--pdf", "d.pdf"},
            QStringLiteral(DESPACHOS_FONT_SETUPS "/declared.conf"));
        ASSERT_EQ(outcome.code, 0) << outcome.err.toStdString();
        // pdftotext -raw keeps content-stream order, so the CLIENTE: line comes out as a single
        // line.
        const QStringList lines =
            test::hostToolOutput("pdftotext", {"-raw", demo.folder() + "/d.pdf", "-"}).split('\n');
        // The whole line must equal the label followed by the name, so a dropped or replaced
        // character fails.
        ASSERT_TRUE(lines.filter(QRegularExpression("^CLIENTE:")).contains("CLIENTE: " + name))
            << lines.join('\n').toStdString();
    }
}

// The declared faces alone, those with the faces a desktop often has besides, and every face of
// this machine: the sheet comes out of our own writer with the report face embedded on each.
class ReportToolFonts : public ::testing::TestWithParam<const char*> {};

TEST_P(ReportToolFonts, TheSheetIsDrawnInTheReportFaceWithWhatItLacksEmbeddedBeside) {
    const QString setup = QString::fromUtf8(GetParam());
    // Only the declared setup runs there; the other setups are skipped with the stated reason.
    if (setup != "declared" && test::underWine())
        GTEST_SKIP() << "under wine the program reads no font configuration, only the test fonts' folder, "
                        "where no face has Chinese characters";
    // declared and with_urw come from DESPACHOS_FONT_SETUPS, with underscores turned into hyphens
    // (with-urw.conf); machine uses /etc/fonts/fonts.conf.
    const QString configuration =
        setup == "machine"
            ? QStringLiteral("/etc/fonts/fonts.conf")
            : QStringLiteral(DESPACHOS_FONT_SETUPS "/%1.conf").arg(QString(setup).replace('_', '-'));
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    const QString trip = demo.sqlValue("SELECT MIN(Numero) FROM DespachosDetalle").toString();
    // The name mixes Greek, CJK and Latin characters, so the sheet needs characters from more than
    // one face.
    ASSERT_TRUE(demo.sqlExec("UPDATE Clientes SET TNombre = 'Ωμέγα 東京 S.A.' WHERE IdCliente IN "
                             "(SELECT f.IdCliente FROM Facturas f JOIN DespachosDetalle d "
                             "ON d.Serie = f.Serie AND d.NumeroF = f.Numero WHERE d.Numero = ?)",
                             {trip}));
    const Outcome outcome = runTool(
        demo.folder(), QStringList{"despachos"} + Source + QStringList{"--trip", trip, "--pdf", "d.pdf"},
        configuration);
    ASSERT_EQ(outcome.code, 0) << outcome.err.toStdString();
    const QString path = demo.folder() + "/d.pdf";
    // The Producer field must name Despachos, showing the file came from the program's own writer;
    // qpdf must find no syntax or stream errors.
    EXPECT_TRUE(
        test::hostToolOutput("pdfinfo", {path}).contains(QRegularExpression("Producer:\\s+Despachos")));
    EXPECT_TRUE(
        test::hostToolOutput("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"));
    const QString text = test::hostToolOutput("pdftotext", {path, "-"});
    EXPECT_TRUE(text.contains("Ωμέγα")) << text.toStdString();
    // pdffonts prints two header lines before its table; mid(2) keeps only the font rows.
    const QStringList fonts = test::hostToolOutput("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
    // An embedded subset shows as six capitals and a plus, e.g. ABCDEF+LiberationSans, and the
    // match needs emb, sub and uni all yes; a line that does not match adds an empty string to
    // faces.
    const QRegularExpression embedded("^[A-Z]{6}\\+(\\S+)\\s.* yes yes yes");
    QStringList faces;
    for (const QString& font : fonts)
        faces.append(embedded.match(font).captured(1));
    EXPECT_TRUE(faces.contains("LiberationSans")) << fonts.join('\n').toStdString();
    // Where the machine has a face with Chinese characters, they are drawn by it, embedded beside;
    // where it has none, they still read back.
    EXPECT_TRUE(text.contains("東京")) << text.toStdString();
    // With only the declared faces, DroidSansFallback must not be embedded, and the CJK text must
    // still read back.
    if (setup == "declared") {
        EXPECT_FALSE(faces.contains("DroidSansFallback")) << fonts.join('\n').toStdString();
        return;
    }
    EXPECT_FALSE(faces.filter(QRegularExpression("^(?!LiberationSans)")).isEmpty())
        << fonts.join('\n').toStdString();
}

// The setup strings contain no spaces, so they serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Setups, ReportToolFonts, ::testing::Values("declared", "with_urw", "machine"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

} // namespace
} // namespace despachos
