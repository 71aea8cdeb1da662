/*
 * Sends each invoice to a trip or a planner load with one database call, recording each result by
 * its position in the list. sendAll stops calling once the link is lost. Only when something went
 * wrong does readBack read the target again: its invoices only when an answer was lost, and the
 * trip's header for its weight. lostLinkMessage or refusalMessage then builds the text, and the
 * former also moves invoices found in the read-back into the added list.
 */
#include "dispatch/InvoiceAdding.h"

#include "core/DbScope.h"
#include "core/DespachosBeeCalls.h"
#include "core/DespachosCalls.h"
#include "core/Sql.h"
#include "core/UiSeam.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

// How the sending went, invoice by invoice (positions in the list handed over).
struct Sent {
    // Invoices whose call succeeded.
    QList<int> added;
    QStringList refusals; // "FZ 8349: reason"
    // The call was sent but the link was lost before its answer, so the add may or may not have
    // happened.
    QList<int> unanswered;
    // Invoices after a lost link, never sent.
    QList<int> notSent;
    // Once set, every later invoice goes to notSent without a call.
    bool linkLost = false;
    // Set only when a connection fails before any invoice was added or refused.
    bool nothingSent = false;
};

// Both sides of the comparison use this form: series " FZ" and number 8349 give "FZ 8349".
QString heldKey(const QString& serie, qint64 numero) {
    return serie.trimmed() + u' ' + QString::number(numero);
}

Sent sendAll(const AddTarget& target, const QList<InvoiceToAdd>& invoices) {
    Sent sent;
    for (int index = 0; index < invoices.size(); ++index) {
        const InvoiceToAdd& invoice = invoices.at(index);
        if (sent.linkLost) {
            sent.notSent.append(index);
            continue;
        }
        QString reason;
        // An invalid number is refused without a call and counts as a refusal.
        if (!invoice.numero) {
            reason = QStringLiteral("no tiene un numero valido");
        } else {
            // A connection that cannot be opened has been shown; the rest are not tried.
            DbScope scope(DbScope::Cursor::Unchanged);
            if (!scope) {
                // Example: if the first invoice has no valid number it is a refusal, so a
                // connection failure on the second counts as a lost link rather than as nothing
                // sent.
                if (sent.added.isEmpty() && sent.refusals.isEmpty()) {
                    sent.nothingSent = true;
                    return sent;
                }
                sent.linkLost = true;
                sent.notSent.append(index);
                continue;
            }
            const QString call =
                target.planner ? DespachosBeeCalls::AddInvoice(invoice.serie, *invoice.numero, target.target,
                                                               target.user)
                               : DespachosCalls::AddInvoice(invoice.serie, *invoice.numero, target.target);
            if (scope.tryCommand(call, &reason)) {
                sent.added.append(index);
                continue;
            }
            // A lost answer is told apart from a refusal; nothing more is sent after it.
            if (scope.answerLost()) {
                sent.linkLost = true;
                sent.unanswered.append(index);
                continue;
            }
        }
        // Invalid numbers and database refusals both end here, with their reason.
        sent.refusals.append(QStringLiteral("%1: %2").arg(invoice.name, reason));
    }
    return sent;
}

// What the trip or the load holds, read again after the adds, and the trip's load with it.
struct ReadBack {
    std::optional<QSet<QString>> held; // "SERIE NUMERO"; none when it could not be read
    std::optional<VehicleLoad> tripLoad;
};

ReadBack readBack(const AddTarget& target, bool invoicesToo) {
    ReadBack back;
    DbScope scope(DbScope::Cursor::Unchanged);
    if (!scope)
        return back;
    if (invoicesToo) {
        RowSet rows = scope.query(target.planner ? DespachosBeeCalls::LoadLines(target.target)
                                                 : DespachosCalls::TripInvoices(target.target));
        QSet<QString> held;
        for (; rows.ok() && !rows.eof(); rows.moveNext()) {
            const std::optional<qint64> numero = IntegerValue(rows.value(u"NUMERO"_s));
            if (numero)
                held.insert(heldKey(rows.text(u"SERIE"_s), *numero));
        }
        // A read that fails part-way leaves held empty, not partial, so no invoice is wrongly told
        // as missing; its unanswered invoices are told as not confirmed.
        if (!rows.ok())
            return back;
        back.held = std::move(held);
    }
    // A planner load has no trip header to read, so its tripLoad stays empty.
    if (!target.planner) {
        RowSet header = scope.query(DespachosCalls::TripHeader(target.target));
        if (header.ok() && !header.eof())
            back.tripLoad =
                VehicleLoad{MaximumWeight(header.value(u"MAXIMO"_s)), WeightValue(header.value(u"Peso"_s))};
    }
    return back;
}

QString refusalMessage(const QStringList& refusals) {
    return (refusals.size() == 1 ? QStringLiteral("No se agrego esta factura (sigue marcada):\n")
                                 : QStringLiteral("No se agregaron estas facturas (siguen marcadas):\n")) +
           refusals.join(u'\n');
}

// After the link was lost: each invoice whose answer was lost is looked up in what the trip or
// the load holds, and the user is told what was added and what was not.
QString lostLinkMessage(const AddTarget& target, const QList<InvoiceToAdd>& invoices, const Sent& sent,
                        const ReadBack& back, QList<int>* added) {
    QStringList missing;
    for (int index : sent.notSent)
        missing.append(invoices.at(index).name);
    QStringList unknown;
    for (int index : sent.unanswered) {
        const InvoiceToAdd& invoice = invoices.at(index);
        if (!back.held)
            unknown.append(invoice.name);
        else if (back.held->contains(heldKey(invoice.serie, invoice.numero.value_or(0))))
            added->append(index);
        else
            missing.prepend(invoice.name);
    }
    QStringList addedNames;
    for (int index : *added)
        addedNames.append(invoices.at(index).name);
    QString text =
        QStringLiteral("Se perdió la conexión con el servidor mientras se agregaban las facturas.");
    // A heading appears only when its list has names.
    const auto list = [&text](const QString& heading, const QStringList& names) {
        if (!names.isEmpty())
            text += u"\n\n"_s + heading + u"\n"_s + names.join(u", "_s);
    };
    list(target.planner ? QStringLiteral("Agregadas a la carga:") : QStringLiteral("Agregadas al despacho:"),
         addedNames);
    list(QStringLiteral("No se agregaron (siguen marcadas):"), missing);
    list(QStringLiteral("No se agregaron por rechazo (siguen marcadas):"), sent.refusals);
    list(QStringLiteral(
             "Sin confirmar: no se pudo leer de nuevo el contenido (siguen marcadas; revíselo antes de "
             "volver a agregarlas):"),
         unknown);
    return text;
}

} // namespace

AddAccount AddInvoices(const AddTarget& target, const QList<InvoiceToAdd>& invoices) {
    const Sent sent = sendAll(target, invoices);
    AddAccount account;
    account.added = sent.added;
    account.nothingSent = sent.nothingSent;
    // With nothing sent, or with every invoice added, nothing is read again and the message stays
    // empty.
    if (sent.nothingSent || (!sent.linkLost && sent.refusals.isEmpty()))
        return account;
    // Example: of three invoices the second's answer is lost, so the third is not sent; if the
    // read-back holds the second, added becomes 0 and 1 and the message lists the third as not
    // added.
    const ReadBack back = readBack(target, !sent.unanswered.isEmpty());
    account.tripLoad = back.tripLoad;
    account.message = sent.linkLost ? lostLinkMessage(target, invoices, sent, back, &account.added)
                                    : refusalMessage(sent.refusals);
    return account;
}

} // namespace despachos
