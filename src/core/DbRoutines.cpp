#include "core/DbRoutines.h"

#include "core/DbGateway.h"
#include "core/Sql.h"
#include "core/UiSeam.h"

namespace despachos {

bool ExecCommand(const QString& text) {
    DbGateway& gateway = db();
    if (!gateway.OpenDb(QString(), 0))
        return false;
    const bool done = gateway.RunCommand(text);
    gateway.CloseDb();
    return done;
}

QDateTime ServerNow() {
    DbGateway& gateway = db();
    if (!gateway.OpenDb(QString(), 0))
        return QDateTime::currentDateTime();
    RowSet rows = gateway.RunQuery(QStringLiteral("SELECT GETDATE() AS FECHA"));
    QDateTime now;
    if (rows.ok() && !rows.eof())
        now = rows.value(QStringLiteral("FECHA")).toDateTime();
    rows.close();
    gateway.CloseDb();
    return now.isValid() ? now : QDateTime::currentDateTime();
}

bool CheckPermission(const QString& optionCode, const QString& userCode, bool silent,
                     const QString& special) {
    DbGateway& gateway = db();
    if (!gateway.OpenDb(QString(), 0))
        return false;
    RowSet rows = gateway.RunQuery(QStringLiteral("Exec nuvPermisos @USUARIO='") + SqlText(userCode) +
                                   QStringLiteral("', @IDMENU='") + SqlText(optionCode) +
                                   QStringLiteral("', @Especial='") + SqlText(special) + u'\'');
    if (!rows.ok()) {
        gateway.CloseDb();
        return false;
    }
    qlonglong flag = 0;
    if (!rows.eof()) {
        const QVariant value = rows.value(QStringLiteral("ERROR"));
        bool whole = false;
        flag = value.toLongLong(&whole);
        if (!whole)
            flag = qRound64(value.toDouble());
    }
    rows.close();
    gateway.CloseDb();
    if (flag == 0) {
        if (!silent)
            ui().message(
                QStringLiteral("NO POSEE ACCESO A ESTA OPCION, CONSULTE CON EL ADMINISTRADOR DEL SISTEMA"),
                QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    return true;
}

} // namespace despachos
