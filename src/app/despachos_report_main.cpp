// despachos-report: renders the printed documents of the program to files, for batch and archive
// use, with the same data calls and layouts as the windows: the dispatch sheet, the reception, the
// pickup handover sheet, the delivery status report and the delivery times report (also as a
// spreadsheet). The company name and logo come from SYSDATA, the user code goes in the footer.

#include "app/ConsoleText.h"
#include "app/FileSizeLimit.h"
#include "app/ProgramInfo.h"
#include "core/CompanySettings.h"
#include "core/DbGateway.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/RunContext.h"
#include "core/SharedImageList.h"
#include "core/StartUp.h"
#include "core/UiSeam.h"
#include "documents/arRep_Despachos.h"
#include "documents/arRep_FacturasRecogen.h"
#include "documents/arRep_FacturasRecogen2.h"
#include "documents/arRep_Recepciones.h"
#include "documents/arRep_TiemposEntrega.h"
#include "printing/ReportPdfRun.h"
#include "printing/ReportXlsExport.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace despachos;

constexpr int Written = 0;
constexpr int DatabaseFailed = 1;
constexpr int Usage = 64;
constexpr int NothingToPrint = 65;
constexpr int NotWritten = 73;
constexpr int NoPermission = 77;

// Where the settings file is looked for, as this system names the places.
#ifdef _WIN32
#define SETTINGS_PLACES_TEXT                                                                                 \
    "%DESPACHOS_INI%, Orbe.ini en la carpeta actual\no %APPDATA%\\Despachos\\Orbe.ini"
#define USER_FOLDER_VARIABLE_TEXT "APPDATA"
#else
#define SETTINGS_PLACES_TEXT                                                                                 \
    "$DESPACHOS_INI, Orbe.ini en la carpeta actual,\n$XDG_CONFIG_HOME/despachos/Orbe.ini o "                 \
    "/etc/despachos/Orbe.ini"
#define USER_FOLDER_VARIABLE_TEXT "XDG_CONFIG_HOME"
#endif

constexpr const char* UsageText =
    "Uso:\n"
    "  despachos-report despachos   --source S --user U --trip N --pdf ARCHIVO\n"
    "  despachos-report recepciones --source S --user U --trip N --pdf ARCHIVO\n"
    "  despachos-report recogen     --source S --user U --serie X --numero N --pdf ARCHIVO\n"
    "  despachos-report estado      --source S --user U --tipo 1|2|3|4 --from D --to D --pdf ARCHIVO\n"
    "  despachos-report tiempos     --source S --user U --from D --to D (--pdf ARCHIVO | --xls ARCHIVO)\n"
    "  despachos-report --help | -h\n"
    "  despachos-report --version\n"
    "\n"
    "  despachos    hoja de despacho de un despacho (como una reimpresión: el usuario necesita DI0)\n"
    "  recepciones  recepción de documentos de un despacho\n"
    "  recogen      hoja de entrega de productos de una factura que recoge el cliente\n"
    "  estado       reporte de facturas de recogen: 1 entregadas, 2 pendientes de entregar,\n"
    "               3 pendientes de despacho, 4 despachadas en ruta pendientes de liquidar\n"
    "  tiempos      reporte de tiempos de entrega; --xls escribe la hoja de Excel del reporte\n"
    "\n"
    "S es la fuente de datos: sqlite:RUTA (relativa a la carpeta actual) o el nombre de un servidor.\n"
    "U es el código de usuario que se imprime al pie. Las fechas se escriben dd-MMM-yyyy\n"
    "(por ejemplo 05-Mar-2024). Las opciones admiten también la forma --source=S.\n"
    "\n"
    "--help muestra esta ayuda y --version la versión, y terminan.\n"
    "\n"
    "Archivos: Orbe.ini, el que leería el cliente (" SETTINGS_PLACES_TEXT "): de su sección [ODBC] toma\n"
    "DRIVER, ENCRYPTION, CAFILE, ConnectTimeout, QueryTimeout y LinkTimeout para un servidor.\n"
    "Variables de entorno: DESPACHOS_INI (el archivo de conexiones), DESPACHOS_SQL_TRACE (archivo al\n"
    "que se agrega cada comando enviado), DESPACHOS_ODBC_DRIVER (el controlador ODBC; si no se\n"
    "indica, DRIVER de [ODBC]; si tampoco, FreeTDS en Debian y en Windows el más nuevo de los de SQL\n"
    "Server instalados), " USER_FOLDER_VARIABLE_TEXT ".\n"
    "\n"
    "Códigos de salida: 0 archivo escrito, 1 error de la base de datos, 64 uso incorrecto,\n"
    "65 el despacho o la factura no tiene datos que imprimir, 73 no se pudo escribir el archivo,\n"
    "77 el usuario no tiene permiso para reimprimir despachos (DI0).\n";

// Messages go to standard error; there is nobody to answer a question or pick a file.
class BatchUi final : public UiSeam {
public:
    MessageAnswer message(const QString& text, const QString&, MessageIcon, MessageButtons buttons) override {
        std::fprintf(stderr, "despachos-report: %s\n", qUtf8Printable(text));
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool startProcess(const QString&, const QStringList&, bool) override { return false; }
    void endProgram() override { setProgramEnding(true); }
};

int fail(int code, const QString& text) {
    std::fprintf(stderr, "despachos-report: %s\n", qUtf8Printable(text));
    if (code == Usage)
        std::fputs("Use despachos-report --help para ver el uso.\n", stderr);
    return code;
}

// What the command line gave a document, checked.
struct DocumentArguments {
    qint64 number = 0; // --trip or --numero
    QString serie;
    QString type;
    QDate from;
    QDate to;
    bool toXls = false;
};

// The report ready to start, and what to say when it has no rows (empty for the list reports,
// which print their headings over an empty range).
struct PreparedDocument {
    std::unique_ptr<Report> report;
    QString nothing;
};

PreparedDocument prepareDespachos(const DocumentArguments& arguments) {
    return {arRep_Despachos::Prepare(int(arguments.number), true),
            QStringLiteral("el despacho %1 no tiene datos que imprimir").arg(arguments.number)};
}

PreparedDocument prepareRecepciones(const DocumentArguments& arguments) {
    return {arRep_Recepciones::Prepare(int(arguments.number)),
            QStringLiteral("el despacho %1 no tiene documentos que imprimir").arg(arguments.number)};
}

PreparedDocument prepareRecogen(const DocumentArguments& arguments) {
    return {arRep_FacturasRecogen::Prepare(arguments.serie, arguments.number),
            QStringLiteral("la factura %1-%2 no tiene datos que imprimir")
                .arg(arguments.serie)
                .arg(arguments.number)};
}

PreparedDocument prepareEstado(const DocumentArguments& arguments) {
    return {arRep_FacturasRecogen2::Prepare(arguments.type, arguments.from, arguments.to), {}};
}

PreparedDocument prepareTiempos(const DocumentArguments& arguments) {
    auto times = arRep_TiemposEntrega::Prepare(arguments.from, arguments.to);
    if (arguments.toXls)
        times->setExportForm();
    return {std::move(times), {}};
}

struct Document {
    const char* name;
    QStringList required; // besides --source and --user
    bool allowsXls;
    PreparedDocument (*prepare)(const DocumentArguments&);
};

const Document Documents[] = {
    {"despachos", {"trip"}, false, prepareDespachos},
    {"recepciones", {"trip"}, false, prepareRecepciones},
    {"recogen", {"serie", "numero"}, false, prepareRecogen},
    {"estado", {"tipo", "from", "to"}, false, prepareEstado},
    {"tiempos", {"from", "to"}, true, prepareTiempos},
};

const Document* findDocument(const QString& name) {
    for (const Document& document : Documents) {
        if (name == QLatin1String(document.name))
            return &document;
    }
    return nullptr;
}

// "--name value" or "--name=value"; a repeated option is refused, as is anything unknown.
bool parseOptions(const QStringList& arguments, QHash<QString, QString>* options, QString* error) {
    static const QStringList Known{"source", "user", "trip", "serie", "numero",
                                   "tipo",   "from", "to",   "pdf",   "xls"};
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("argumento inesperado: %1").arg(argument);
            return false;
        }
        QString name = argument.mid(2);
        QString value;
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            *error = QStringLiteral("falta el valor de --%1").arg(name);
            return false;
        }
        if (!Known.contains(name)) {
            *error = QStringLiteral("opción desconocida: --%1").arg(name);
            return false;
        }
        if (options->contains(name)) {
            *error = QStringLiteral("la opción --%1 se indicó más de una vez").arg(name);
            return false;
        }
        options->insert(name, value);
    }
    return true;
}

std::optional<qint64> wholeNumber(const QString& text) {
    static const QRegularExpression Digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!Digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// Only "dd-MMM-yyyy" with English month abbreviations (any case), a day that exists.
QDate dateArgument(const QString& text) {
    static const QRegularExpression Shape(QStringLiteral("^[0-9]{1,2}-[A-Za-z]{3}-[0-9]{4}$"));
    if (!Shape.match(text).hasMatch())
        return {};
    return ParseDate(text);
}

// The pages go to the file as they are laid out, from rows read as the layout reaches them: a long
// list needs no more memory than a short one.
int writeAsLaidOut(Report& report, const QString& pdf, const QString& xls) {
    QString error;
    if (xls.isEmpty() ? WritePdfAsLaidOut(report, pdf, &error)
                      : ReportXlsExport::saveAsLaidOut(report, xls, &error))
        return Written;
    // Rows that failed half-way have been told; the file was not written.
    if (report.rowsFailed())
        return DatabaseFailed;
    return fail(NotWritten, error);
}

// A usage fault of the options for `document` (its exit code, the fault told), or nullopt.
std::optional<int> optionsFault(const Document& document, const QHash<QString, QString>& options) {
    const QStringList required = QStringList{"source", "user"} + document.required;
    for (const QString& name : required) {
        if (options.value(name).trimmed().isEmpty())
            return fail(Usage, QStringLiteral("falta --%1").arg(name));
    }
    for (const QString& name : options.keys()) {
        const bool output = name == QLatin1String("pdf") || name == QLatin1String("xls");
        if (!output && !required.contains(name))
            return fail(Usage,
                        QStringLiteral("--%1 no corresponde al documento %2").arg(name, document.name));
    }
    const bool toPdf = options.contains(QStringLiteral("pdf"));
    const bool toXls = options.contains(QStringLiteral("xls"));
    if (toXls && !document.allowsXls)
        return fail(Usage,
                    QStringLiteral("el documento %1 solo se escribe como PDF (--pdf)").arg(document.name));
    if (toPdf == toXls)
        return fail(Usage, document.allowsXls ? QStringLiteral("indique --pdf o --xls, uno de los dos")
                                              : QStringLiteral("falta --pdf"));
    if ((toPdf && options.value(QStringLiteral("pdf")).isEmpty()) ||
        (toXls && options.value(QStringLiteral("xls")).isEmpty()))
        return fail(Usage, QStringLiteral("falta el nombre del archivo de salida"));
    return std::nullopt;
}

// The document's arguments as the options give them; a usage fault (its exit code, the fault
// told) when one does not read.
std::optional<int> readArguments(const Document& document, const QHash<QString, QString>& options,
                                 DocumentArguments& arguments) {
    for (const QString& name : {QStringLiteral("trip"), QStringLiteral("numero")}) {
        if (!options.contains(name))
            continue;
        const std::optional<qint64> number = wholeNumber(options.value(name).trimmed());
        if (!number || (name == QLatin1String("trip") && (*number < 1 || *number > INT_MAX)))
            return fail(
                Usage,
                QStringLiteral("--%1 debe ser un número entero positivo: %2").arg(name, options.value(name)));
        arguments.number = *number;
    }
    if (document.required.contains(QStringLiteral("from"))) {
        arguments.from = dateArgument(options.value(QStringLiteral("from")).trimmed());
        arguments.to = dateArgument(options.value(QStringLiteral("to")).trimmed());
        if (!arguments.from.isValid())
            return fail(Usage, QStringLiteral("--from no es una fecha dd-MMM-yyyy: %1")
                                   .arg(options.value(QStringLiteral("from"))));
        if (!arguments.to.isValid())
            return fail(Usage, QStringLiteral("--to no es una fecha dd-MMM-yyyy: %1")
                                   .arg(options.value(QStringLiteral("to"))));
    }
    if (options.contains(QStringLiteral("tipo"))) {
        const QString tipo = options.value(QStringLiteral("tipo")).trimmed();
        for (const QString& candidate : arRep_FacturasRecogen2::Types()) {
            if (tipo.size() == 1 && candidate.startsWith(tipo))
                arguments.type = candidate;
        }
        if (arguments.type.isEmpty())
            return fail(Usage, QStringLiteral("--tipo debe ser 1, 2, 3 o 4: %1").arg(tipo));
    }
    arguments.serie = options.value(QStringLiteral("serie")).trimmed();
    return std::nullopt;
}

// The document laid out and written to `pdf` or, when it is not empty, to `xls`.
int writeDocument(const Document& document, const DocumentArguments& arguments, const QString& pdf,
                  const QString& xls) {
    const PreparedDocument prepared = document.prepare(arguments);
    Report* report = prepared.report.get();
    const QString& nothing = prepared.nothing;
    report->setReadAsLaidOut(true);

    if (!report->start())
        return DatabaseFailed;
    // A reprint goes to paper (and so to a file) only for users allowed to reprint: the sheet's
    // start has asked.
    if (!report->toolbar().isEnabled(ReportToolbar::Pdf)) {
        report->cancel();
        return fail(NoPermission,
                    QStringLiteral("el usuario %1 no tiene permiso para reimprimir despachos (DI0)")
                        .arg(runContext().UserCode));
    }
    // The list reports print their headings over an empty range; a single document needs rows.
    if (!nothing.isEmpty() && !report->hasRows()) {
        report->cancel();
        return fail(NothingToPrint, nothing);
    }
    return writeAsLaidOut(*report, pdf, xls);
}

int run(const QStringList& arguments) {
    if (arguments.isEmpty())
        return fail(Usage, QStringLiteral("falta el documento"));
    const Document* document = findDocument(arguments.first());
    if (!document)
        return fail(Usage, QStringLiteral("documento desconocido: %1").arg(arguments.first()));

    QHash<QString, QString> options;
    QString error;
    if (!parseOptions(arguments.mid(1), &options, &error))
        return fail(Usage, error);
    if (const auto fault = optionsFault(*document, options))
        return *fault;
    DocumentArguments documentArguments;
    if (const auto fault = readArguments(*document, options, documentArguments))
        return *fault;
    const QString xls = options.value(QStringLiteral("xls"));
    documentArguments.toXls = !xls.isEmpty();

    RunContext& context = runContext();
    // A relative sqlite: path is read from where the command is run.
    context.ProgramFolder = QDir::currentPath();
    context.MainConnectionString = connectionTextFor(options.value(QStringLiteral("source")).trimmed());
    context.UserCode = options.value(QStringLiteral("user")).trimmed();
    {
        DbScope scope(DbScope::Cursor::Unchanged);
        if (!scope || !ReadCompanyRow(scope))
            return DatabaseFailed;
    }
    return writeDocument(*document, documentArguments, options.value(QStringLiteral("pdf")), xls);
}

} // namespace

int main(int argc, char** argv) {
    WriteStandardStreamsUnchanged();
    TreatFileSizeLimitAsWriteError();
    // Answered before the application object exists: no display and no platform plugin needed.
    if (const auto answered = AnswerInfoOption(argc, argv, "despachos-report", UsageText, true))
        return *answered;
    // Fonts and pictures need a display platform; without a display, the offscreen one serves.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PinLocalTimeZone();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("despachos-report"));
    BatchUi batchUi;
    setUi(&batchUi);
    const int result = run(QGuiApplication::arguments().mid(1));
    setUi(nullptr);
    return result;
}
