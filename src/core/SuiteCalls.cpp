/*
 * Composes the SQL text of each suite call as a string for a caller to run; nothing is executed
 * here. Every text argument passes through SqlText before it is placed inside single quotes, while
 * numeric ids are written as plain decimal digits. Option codes, and some module values, are fixed
 * in the text.
 */
#include "core/SuiteCalls.h"

#include "core/Sql.h"

namespace despachos {

QString UsuariosCalls::CheckLogin(const QString& idUsuario, const QString& contrasena) {
    // @Modulo is always 'Compras', whatever the arguments.
    return QStringLiteral("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='") + SqlText(idUsuario) +
           QStringLiteral("', @Contrasena='") + SqlText(contrasena) + QStringLiteral("', @Modulo='Compras'");
}

QString UsuariosCalls::ChangePassword(const QString& idUsuario, const QString& clave, const QString& nueva) {
    return QStringLiteral("Exec nuvSetUsuarios @IDUSUARIO='") + SqlText(idUsuario) +
           QStringLiteral("', @CLAVE='") + SqlText(clave) + QStringLiteral("', @NUEVA='") + SqlText(nueva) +
           QStringLiteral("', @OPCION='02'");
}

QString UsuariosCalls::Permission(const QString& usuario, const QString& idMenu, const QString& especial) {
    // The closing quote is appended as one character: usuario "ana", idMenu "10", especial "X"
    // give @USUARIO='ana', @IDMENU='10', @Especial='X'.
    return QStringLiteral("Exec nuvPermisos @USUARIO='") + SqlText(usuario) + QStringLiteral("', @IDMENU='") +
           SqlText(idMenu) + QStringLiteral("', @Especial='") + SqlText(especial) + u'\'';
}

QString UsuariosCalls::StampLastLogin(const QString& idUsuario) {
    // GetDate() runs on the server, so the stamp follows the server's clock, not this machine's.
    return QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='") + SqlText(idUsuario) +
           u'\'';
}

QString MenuCalls::Folders() {
    // Takes no user, unlike FolderOptions; both fix the module to 'ID'.
    return QStringLiteral("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'");
}

QString MenuCalls::FolderOptions(const QString& idPadre, const QString& idUsuario) {
    return QStringLiteral("Exec nuvGetMenu @Opcion = 'B', @IdPadre = '") + SqlText(idPadre) +
           QStringLiteral("', @IdUsuario='") + SqlText(idUsuario) + QStringLiteral("', @IdModulo = 'ID'");
}

QString MenuCalls::SearchOptions(const QString& consulta, const QString& idModulo) {
    // Unlike Folders and FolderOptions, the module comes from the caller here.
    return QStringLiteral("Exec nuvGetMenu @Opcion = 'C', @Consulta = '") + SqlText(consulta) +
           QStringLiteral("', @IdModulo = '") + SqlText(idModulo) + u'\'';
}

QString MenuCalls::AddFavourite(const QString& idUsuario, qint64 idTabla) {
    // idTabla goes in unquoted as a number: 42 gives @IdTabla=42.
    return QStringLiteral("Exec nuvSetMenu @Opcion='A', @IdUsuario='") + SqlText(idUsuario) +
           QStringLiteral("', @IdTabla=") + QString::number(idTabla);
}

QString MenuCalls::RemoveFavourite(qint64 idTabla) {
    return QStringLiteral("Exec nuvSetMenu @Opcion='B', @IdTabla=") + QString::number(idTabla);
}

QString SystemCalls::CompanyRow() {
    // Returns whichever columns SYSDATA has, in the table's order.
    return QStringLiteral("SELECT * FROM SYSDATA");
}

QString SystemCalls::RequiredVersion() {
    return QStringLiteral("SELECT IDVER FROM SYSDATA");
}

QString SystemCalls::ServerClock() {
    // The alias lets the caller read the value by the column name FECHA.
    return QStringLiteral("SELECT GETDATE() AS FECHA");
}

} // namespace despachos
