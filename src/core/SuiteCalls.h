#pragma once

// The calls of the suite's own procedures and tables, composed once: users and permissions
// (nuvGetUsuarios, nuvSetUsuarios, nuvPermisos, Usuarios), the menu (nuvGetMenu, nuvSetMenu),
// the company row (SYSDATA) and the server's clock. The option code of each call is noted
// beside it.

#include <QString>

namespace despachos {

namespace UsuariosCalls {
// '03': checks a user's password for the login.
QString CheckLogin(const QString& idUsuario, const QString& contrasena);
// '02': changes a user's password.
QString ChangePassword(const QString& idUsuario, const QString& clave, const QString& nueva);
// Whether a user may use a menu option (column ERROR: 0 means no).
QString Permission(const QString& usuario, const QString& idMenu, const QString& especial);
// Stamps the user's last log-in.
QString StampLastLogin(const QString& idUsuario);
} // namespace UsuariosCalls

namespace MenuCalls {
// 'A': the folders of the menu.
QString Folders();
// 'B': the options of a folder the user may see.
QString FolderOptions(const QString& idPadre, const QString& idUsuario);
// 'C': the options whose name holds the typed text.
QString SearchOptions(const QString& consulta, const QString& idModulo);
// Set 'A': adds an option to the user's favourites.
QString AddFavourite(const QString& idUsuario, qint64 idTabla);
// Set 'B': removes a favourite.
QString RemoveFavourite(qint64 idTabla);
} // namespace MenuCalls

namespace SystemCalls {
// The company row: name, logo, client id, version.
QString CompanyRow();
// The version the suite's database asks for.
QString RequiredVersion();
// The server's clock, as FECHA.
QString ServerClock();
} // namespace SystemCalls

} // namespace despachos
