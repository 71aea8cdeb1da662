/*
 * Reads the version the database requires in a connection scope of its own and compares it with
 * the running program's version. When the server's version is newer, the updater is started with
 * the typed login and the seam is asked to end the program.
 */
#include "core/VersionCheck.h"

#include "core/DbScope.h"
#include "core/RunContext.h"
#include "core/StartUp.h"
#include "core/SuiteCalls.h"
#include "core/UiSeam.h"

#include <QDir>

namespace despachos {

bool VersionCheck(const QString& typedUser, const QString& typedPassword, int connectionPosition) {
    QString serverVersion;
    {
        DbScope scope;
        if (!scope)
            return false;
        RowSet rows = scope.query(SystemCalls::RequiredVersion());
        if (!rows.ok())
            return false;
        // No company row or no version: nothing says the program is outdated.
        serverVersion = rows.eof() ? QString() : rows.text(QStringLiteral("IDVER"));
    }

    const RunContext& context = runContext();
    if (serverVersion.isEmpty() || !ServerVersionIsNewer(serverVersion, context.ProgramVersion))
        return true;

    const UpdaterCommand updater = MakeUpdaterCommand(context.ProgramFolder, context.ServerName, typedUser,
                                                      typedPassword, connectionPosition);
    if (!ui().startProcess(updater.program, updater.arguments, true))
        ShowError(
            QStringLiteral("No se pudo iniciar el actualizador: %1\nHay una versión nueva del programa (%2); "
                           "el programa se cerrará. Consulte con el administrador del sistema.")
                .arg(QDir::toNativeSeparators(updater.program), serverVersion));
    // This is reached whether the updater started or not, so an outdated program never goes on to
    // the main menu.
    ui().endProgram();
    return false;
}

} // namespace despachos
