#include "core/CompanySettings.h"

#include "core/DbScope.h"
#include "core/RegionalSettings.h"
#include "core/RunContext.h"
#include "core/SharedImageList.h"
#include "core/SuiteCalls.h"
#include "core/UiSeam.h"

namespace despachos {

bool ReadCompanyRow(DbScope& scope) {
    RowSet rows = scope.query(SystemCalls::CompanyRow());
    if (!rows.ok())
        return false;
    if (rows.eof()) {
        ShowError(QStringLiteral("La base de datos no tiene los datos de la empresa (SYSDATA sin registro). "
                                 "Consulte con el administrador del sistema."));
        return false;
    }
    RunContext& context = runContext();
    context.CompanyName = rows.text(QStringLiteral("NOMCORP"));
    context.LogoIndex = rows.value(QStringLiteral("LOGO_INDEX")).toInt();
    const QVariant client = rows.value(QStringLiteral("IdCliente"));
    context.ClientId = client.isNull() ? 0 : client.toInt();
    const QVariant logo = rows.value(QStringLiteral("LOGO"));
    if (!logo.isNull()) {
        // Bytes that are no picture leave the built-in logo named by LOGO_INDEX in place.
        QImage picture;
        if (picture.loadFromData(logo.toByteArray())) {
            sharedImageList().add(SharedImageList::StoredLogo, QStringLiteral("OX"), picture);
            context.LogoIndex = SharedImageList::StoredLogo;
        }
    }
    return true;
}

namespace {

// False when the program ends for the user to log in again with the values it just set back. Values
// that could not be written (a full disk) changed nothing: ending would only meet the same fault at
// the next start, so the user is told where and why and the login goes on.
bool CheckRegionalValues() {
    QString error;
    switch (CheckRegionalSettings(regionalSettings(), &error)) {
    case RegionalCheck::Reconfigured:
        ui().message(
            QStringLiteral("Se ha reconfigurado las opciones de fecha e idioma, debe ingresar nuevamente"),
            QStringLiteral("Internacional"), MessageIcon::Information, MessageButtons::Ok);
        ui().endProgram();
        return false;
    case RegionalCheck::NotWritten:
        ui().message(QStringLiteral("No se pudieron guardar las opciones de fecha e idioma. ") + error,
                     QStringLiteral("Internacional"), MessageIcon::Warning, MessageButtons::Ok);
        return true;
    case RegionalCheck::Unchanged:
    case RegionalCheck::FirstSet:
        return true;
    }
    return true;
}

} // namespace

bool LoadCompanySettings() {
    DbScope scope(DbScope::Cursor::Unchanged);
    if (!scope || !ReadCompanyRow(scope))
        return false;
    if (runContext().ClientId != 23 && !CheckRegionalValues())
        return false;
    // A failed stamp has been shown; the log-in itself has succeeded and goes on.
    scope.command(UsuariosCalls::StampLastLogin(runContext().UserCode));
    return true;
}

} // namespace despachos
