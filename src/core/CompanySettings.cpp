#include "core/CompanySettings.h"

#include "core/DbGateway.h"
#include "core/RegionalSettings.h"
#include "core/RunContext.h"
#include "core/SharedImageList.h"
#include "core/Sql.h"
#include "core/UiSeam.h"

namespace despachos {

namespace {
constexpr int LogoPosition = 27;
} // namespace

bool LoadCompanySettings() {
    DbGateway& gateway = db();
    if (!gateway.OpenDb(QString(), 0))
        return false;
    RowSet rows = gateway.RunQuery(QStringLiteral("SELECT * FROM SYSDATA"));
    if (!rows.ok()) {
        gateway.CloseDb();
        return false;
    }
    if (rows.eof()) {
        gateway.CloseDb();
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
            sharedImageList().add(LogoPosition, QStringLiteral("OX"), picture);
            context.LogoIndex = LogoPosition;
        }
    }
    rows.close();

    if (context.ClientId != 23 && EnsureRegionalSettings(regionalSettings())) {
        ui().message(
            QStringLiteral("Se ha reconfigurado las opciones de fecha e idioma, debe ingresar nuevamente"),
            QStringLiteral("Internacional"), MessageIcon::Information, MessageButtons::Ok);
        gateway.CloseDb();
        ui().endProgram();
        return false;
    }

    // A failed stamp has been shown; the log-in itself has succeeded and goes on.
    gateway.RunCommand(QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='") +
                       SqlText(context.UserCode) + u'\'');
    gateway.CloseDb();
    return true;
}

} // namespace despachos
