/*
 * Builds the program's start-up values: it parses the argument text into the run context's
 * command-line login fields, composes the login window's title, compares server and program
 * versions as text, assembles the updater's command line from the program folder, and installs
 * Qt's Spanish translation. ReadCommandLine must run before LoginTitle, because the title reads
 * ProgramVersion and VersionDate, which ReadCommandLine sets. The only state kept here is the
 * static product title.
 */
#include "core/StartUp.h"

#include "core/Routines.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace despachos {

// Every login field is reset first, so a second call with fewer options keeps no values from an
// earlier call.
void ReadCommandLine(const QString& argumentText, RunContext& context) {
    context.ModuleId = QStringLiteral("ID");
    context.AutoLogin = false;
    context.CmdUser.clear();
    context.CmdPassword.clear();
    context.CmdConnection.clear();

    // KeepEmptyParts keeps the empty word that two adjacent spaces make: "-u  bob" gives "-u", "",
    // "bob", so -u gets an empty value and "bob" is then skipped as no option. Empty text gives no
    // words at all rather than one empty word.
    const QStringList words =
        argumentText.isEmpty() ? QStringList() : argumentText.split(u' ', Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Only this copy is lowered, so options match in any case while values keep theirs.
        const QString option = words.at(i).toLower();
        QString* target = nullptr;
        if (option == u"-u" || option == u"/u")
            target = &context.CmdUser;
        else if (option == u"-p" || option == u"/p")
            target = &context.CmdPassword;
        else if (option == u"-c" || option == u"/c")
            target = &context.CmdConnection;
        if (!target)
            continue;
        // An option that is the last word has an empty value.
        *target = i + 1 < words.size() ? words.at(i + 1) : QString();
        // Skips the value word so that a value such as "-p" is never read as an option; when the
        // option was the last word, i moves past the end and the loop stops.
        ++i;
    }

    // For example, "-u ana -p x" without -c fills two fields but leaves AutoLogin false.
    context.AutoLogin =
        !context.CmdUser.isEmpty() && !context.CmdPassword.isEmpty() && !context.CmdConnection.isEmpty();
    context.ProgramVersion = QStringLiteral("1.0.0.250");
    context.VersionDate = QStringLiteral("15-Mar-2021");
}

QString ArgumentText(const QStringList& arguments) {
    // mid(1) drops the program itself; an argument that holds a space becomes two words once
    // ReadCommandLine splits the text again.
    return arguments.mid(1).join(u' ');
}

const QString& ProductTitle() {
    // Built on the first call and returned by reference, so a caller may keep the reference for
    // the life of the process.
    static const QString title = QStringLiteral("Brevalia Despachos \u00AE");
    return title;
}

QString LoginTitle(const RunContext& context) {
    return ProductTitle() + QString(95, u' ') + QStringLiteral("Version: ") + context.ProgramVersion +
           QStringLiteral(" del ") + context.VersionDate;
}

bool ServerVersionIsNewer(const QString& idver, const QString& programVersion) {
    // A version kept in a fixed-width column comes back padded; the padding is no newer version.
    const QString server = TrimSpaces(idver);
    if (server.isEmpty())
        return false;
    return QString::compare(server, programVersion, Qt::CaseSensitive) > 0;
}

QString UpdaterCommand::text() const {
    QString line = program;
    for (const QString& argument : arguments)
        line += u' ' + argument;
    return line;
}

UpdaterCommand MakeUpdaterCommand(const QString& programFolder, const QString& serverName,
                                  const QString& userCode, const QString& password, int connectionPosition) {
#ifdef Q_OS_WIN
    // On Windows the folder's slashes are made native and a backslash joins it to the program
    // name; elsewhere a forward slash does.
    const QChar separator = u'\\';
#else
    const QChar separator = u'/';
#endif
    QString folder = programFolder;
#ifdef Q_OS_WIN
    folder = QDir::toNativeSeparators(folder);
#endif
    // One trailing separator of either kind is dropped so the join never doubles it: "C:/App/"
    // becomes "C:\App", then "C:\App\" plus the program name.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    UpdaterCommand command;
    command.program = folder + separator + QStringLiteral("Updora");
    // Only the server name is trimmed; user code and password go in as given, and the connection
    // position as decimal text.
    command.arguments = {QStringLiteral("/s"), TrimSpaces(serverName),
                         QStringLiteral("/m"), QString::number(UpdaterModuleNumber),
                         QStringLiteral("/u"), userCode,
                         QStringLiteral("/p"), password,
                         QStringLiteral("/c"), QString::number(connectionPosition)};
    return command;
}

QTranslator* InstallQtSpanish() {
    // With no application object there is nothing to parent the translator to or to install it
    // into.
    if (!QCoreApplication::instance())
        return nullptr;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to the application so it is deleted with it; when loading fails it is deleted at
    // once, never having been installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // With the locale, the "qtbase" prefix and the "_" separator, load looks for files such as
    // qtbase_es.qm in Qt's translations folder.
    if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("No se encontró la traducción de Qt al español (qtbase_es.qm en %s, paquete "
                 "qt6-translations-l10n): los diálogos de Qt se muestran en inglés.",
                 qPrintable(QDir::toNativeSeparators(folder)));
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace despachos
