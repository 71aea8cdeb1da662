#pragma once

// The Tag every control and window carries: where a window keeps a value that belongs with the
// control (the id of the name shown in a text box or drop-down list, a parameter handed to a
// window before it is shown). An id is kept as the qint64 it is and read back as one:
//
//     SetTagId(idCD, idCD->currentId());
//     DespachosCalls::PendingInvoices(TagId(idCD));

#include <QString>
#include <QtGlobal>
#include <optional>

class QObject;

namespace despachos {

// The Tag as text ("12" for the id 12); empty when none.
QString Tag(const QObject* object);
void SetTag(QObject* object, const QString& tag);
// Keeps an id in the Tag; none empties it.
void SetTagId(QObject* object, std::optional<qint64> id);
// The id the Tag holds (one kept by SetTagId, or a whole number kept as text); 0 when it holds
// none, as an empty Tag is centre 0.
qint64 TagId(const QObject* object);

} // namespace despachos
