/*
 * Runs a settling call through a DbScope and, only when the scope reports the answer lost, calls
 * the given read-back to decide what the user is told. Both read-backs share liquidationShows,
 * which scans the trip's reception invoices for the series and number and applies a row test. A
 * refusal that was answered is shown as the database's text and is never read back.
 */
#include "delivery/Settlement.h"

#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Sql.h"
#include "core/UiSeam.h"

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

// The invoice's row of the trip's liquidation, checked by `recorded`; none when the list could
// not be read, false when the invoice is not on it.
std::optional<bool> liquidationShows(qint64 trip, const QString& serie, qint64 numero,
                                     const std::function<bool(const RowSet&)>& recorded) {
    DbScope scope(DbScope::Cursor::Unchanged);
    if (!scope)
        return std::nullopt;
    RowSet rows = scope.query(DespachosCalls::ReceptionInvoices(trip));
    // The scan stops at the first row with the same series (spaces trimmed on both sides) and
    // number; a failed read partway through ends the loop and gives none below.
    for (; rows.ok() && !rows.eof(); rows.moveNext())
        if (rows.text(u"SERIE"_s).trimmed() == serie.trimmed() &&
            IntegerValue(rows.value(u"NUMERO_F"_s)) == numero)
            return recorded(rows);
    if (!rows.ok())
        return std::nullopt;
    return false;
}

} // namespace

QString SavedAnswerLostMessage() {
    return QStringLiteral("Se guardó; la respuesta del servidor se perdió.");
}

bool Settle(const QString& call, const SettlementReadBack& readBack) {
    QString reason;
    bool lost = false;
    {
        DbScope scope;
        if (!scope)
            return false;
        if (scope.tryCommand(call, &reason))
            return true;
        // This is read before the braces close, since the lost-answer state belongs to the scope.
        lost = scope.answerLost();
    }
    if (!lost) {
        ShowError(reason);
        return false;
    }
    // A missing read-back counts as not known, so the plain reason is shown.
    const std::optional<bool> recorded = readBack ? readBack() : std::nullopt;
    if (recorded && *recorded) {
        ui().message(SavedAnswerLostMessage(), QStringLiteral("Despachos"), MessageIcon::Information,
                     MessageButtons::Ok);
        return true;
    }
    // When it was read back as not saved, the lost-link reason is shown together with the note
    // that reading it again found nothing saved.
    if (recorded)
        ShowError(reason + u"\n\n"_s + QStringLiteral("Se leyó de nuevo: no se guardó."));
    else
        ShowError(reason);
    return false;
}

std::optional<bool> DeliveryRecorded(qint64 trip, const QString& serie, qint64 numero, const QString& recibe,
                                     const QString& notas) {
    return liquidationShows(trip, serie, numero, [&](const RowSet& row) {
        return row.text(u"RECIBE"_s).trimmed() == u"SI"_s &&
               row.text(u"PERSONA_RECIBE"_s).trimmed() == recibe.trimmed() &&
               row.text(u"NOTAS"_s).trimmed() == notas.trimmed();
    });
}

std::optional<bool> ReturnRecorded(qint64 trip, const QString& serie, qint64 numero) {
    return liquidationShows(trip, serie, numero,
                            [](const RowSet& row) { return row.text(u"RECIBE"_s).trimmed() == u"NO"_s; });
}

} // namespace despachos
