#pragma once

// The program's entry values: its identity and version, the command-line login values, the
// login window's title, and the command line of the suite's updater.

#include "core/RunContext.h"

#include <QString>
#include <QStringList>

class QTranslator;

namespace despachos {

// Fixes ModuleId, reads the options -u/-p/-c (or /u /p /c, any case) from the argument text
// into CmdUser, CmdPassword and CmdConnection, sets AutoLogin when all three are non-empty, and
// fixes ProgramVersion and VersionDate. The text is split at every single space; the word after
// an option is its value, taken as written and never read as an option itself.
void ReadCommandLine(const QString& argumentText, RunContext& context);

// The argument text of a program started with `arguments` (as QCoreApplication::arguments():
// the first is the program itself): the others joined by single spaces.
QString ArgumentText(const QStringList& arguments);

// "Brevalia Despachos ®"
const QString& ProductTitle();
// The login window's title: the product title, 95 spaces, then "Version: <version> del <date>".
QString LoginTitle(const RunContext& context);

// Whether the server's version text sorts after the program's, comparing character codes from
// the left (so 1.0.0.99 is newer than 1.0.0.250 and 1.0.0.1000 is not). An empty server version
// is never newer.
bool ServerVersionIsNewer(const QString& idver, const QString& programVersion);

// Fixes the local time zone for the life of the process (TZ=":/etc/localtime" when TZ is not set),
// before any thread starts. The C library otherwise looks at /etc/localtime again for every local
// date and time it makes: one wait on the file system for each date of each row a list shows.
// Windows keeps the zone in memory: there it does nothing (StartUp_unix.cpp, StartUp_win.cpp).
void PinLocalTimeZone();

// Installs Qt's own Spanish translation (qtbase_es of Qt's translations folder, Debian's
// qt6-translations-l10n) once, so that the dialogs Qt draws (print, page set-up, file chooser)
// speak the program's language whatever the user's locale. Call it after the application object
// is made and before the first window. Returns the translator (owned by the application), or
// nullptr with a warning when the translation is missing.
QTranslator* InstallQtSpanish();

// The module number the suite's updater knows this program by.
constexpr int UpdaterModuleNumber = 6;

struct UpdaterCommand {
    QString program;
    QStringList arguments;
    // The command line as one text: the program and its arguments, each after a single space.
    QString text() const;
};

// Updora in the program folder with /s server (spaces around it removed) /m 6 /u user /p password
// /c connection position.
UpdaterCommand MakeUpdaterCommand(const QString& programFolder, const QString& serverName,
                                  const QString& userCode, const QString& password, int connectionPosition);

} // namespace despachos
