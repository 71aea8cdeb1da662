/*
 * Wraps the common database exchanges of the windows: a command, a command that may be refused,
 * the server's clock, a permission check and a read that the user may repeat. Each opens its own
 * DbScope, reads its rows inside it, and shows any message only after the scope has closed the
 * connection.
 */
#include "core/DbRoutines.h"

#include "core/DbScope.h"
#include "core/SuiteCalls.h"
#include "core/UiSeam.h"

namespace despachos {

bool ExecCommand(const QString& text) {
    return DbScope().command(text);
}

bool ExecRefusable(const QString& text, const QString& errorColumn) {
    QString refusal;
    {
        DbScope scope;
        if (!scope)
            return false;
        RowSet rows = scope.query(text);
        if (!rows.ok())
            return false;
        if (!rows.eof())
            refusal = rows.text(errorColumn);
    }
    // No rows, or an empty text in the first row, means the database did what was asked.
    if (refusal.isEmpty())
        return true;
    ShowError(refusal);
    return false;
}

QDateTime ServerNow() {
    QDateTime now;
    {
        DbScope scope;
        RowSet rows = scope.query(SystemCalls::ServerClock());
        if (rows.ok() && !rows.eof())
            now = rows.value(QStringLiteral("FECHA")).toDateTime();
    }
    // An invalid time (failed query or no rows) falls back to the workstation clock.
    return now.isValid() ? now : QDateTime::currentDateTime();
}

bool CheckPermission(const QString& optionCode, const QString& userCode, bool silent,
                     const QString& special) {
    qlonglong flag = 0;
    {
        DbScope scope;
        RowSet rows = scope.query(UsuariosCalls::Permission(userCode, optionCode, special));
        if (!rows.ok())
            return false;
        if (!rows.eof()) {
            const QVariant value = rows.value(QStringLiteral("ERROR"));
            bool whole = false;
            // A value that is not a whole number, such as the text "1.0", fails toLongLong and is
            // rounded from its double instead: 1.
            flag = value.toLongLong(&whole);
            if (!whole)
                flag = qRound64(value.toDouble());
        }
    }
    // No rows leave the flag at 0, so they count as a refusal.
    if (flag == 0) {
        if (!silent)
            ui().message(
                QStringLiteral("NO POSEE ACCESO A ESTA OPCION, CONSULTE CON EL ADMINISTRADOR DEL SISTEMA"),
                QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    return true;
}

bool ReadWhole(const std::function<bool()>& read) {
    // Repeats until `read` answers true, or until the user answers anything but Yes.
    while (!read()) {
        if (ui().message(
                QStringLiteral("No se pudo leer todo lo que muestra esta ventana: el servidor de base de "
                               "datos no respondió a todas las consultas.\n¿Leer de nuevo?"),
                QStringLiteral("Despachos"), MessageIcon::Question,
                MessageButtons::YesNo) != MessageAnswer::Yes)
            return false;
    }
    return true;
}

} // namespace despachos
