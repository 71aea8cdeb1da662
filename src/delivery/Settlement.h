#pragma once

// Recording how an invoice of a trip on the road was settled (delivered, returned), told the
// truth about when the server's answer is lost: the call went out and may or may not have been
// done, so the invoice is read back from the trip's liquidation. Read back as done, the user is
// told it was saved ("Se guardó; la respuesta del servidor se perdió."); read back as not done,
// that it was not; when it cannot be read either, the lost link as it is. A refusal is shown
// with the database's text. Nothing is ever sent twice.
//
//     if (!Settle(DespachosCalls::ConfirmDelivery(...), [&] { return DeliveryRecorded(trip, ...); }))
//         return;            // refused, not done, or not known: the window stays as it is
//     close();

#include <QString>
#include <functional>
#include <optional>

namespace despachos {

// Whether what was asked is recorded; none when it could not be read.
using SettlementReadBack = std::function<std::optional<bool>()>;

// Runs the settling call on the main connection; true when it was done (answered, or read back
// as done after a lost answer, which the user is told).
bool Settle(const QString& call, const SettlementReadBack& readBack);

// Whether the trip's liquidation lists the invoice delivered, received by `recibe` with `notas`.
std::optional<bool> DeliveryRecorded(qint64 trip, const QString& serie, qint64 numero, const QString& recibe,
                                     const QString& notas);
// Whether the trip's liquidation lists the invoice returned.
std::optional<bool> ReturnRecorded(qint64 trip, const QString& serie, qint64 numero);

// What the user is told of a settlement done whose answer was lost.
QString SavedAnswerLostMessage();

} // namespace despachos
