#pragma once

// The first print of a trip, as the dispatch console and the contents window run it:
//
//     if (const std::optional<qint64> trip = selectedTrip())
//         PrintTrip(this, *trip);
//
// The user is asked first, since a printed trip can no longer be modified; on Yes the trip is
// marked printed and its dispatch sheet shown, with `window` disabled while the sheet is open.
// The mark is stored before the sheet is shown: closing the preview without printing on paper
// does not undo it. When the sheet closes, the contents window closes if it is open (giving the
// console back) and the console and `window` are enabled and focused again.

#include <QtGlobal>

namespace despachos {

class AppWindow;

// False when nothing was printed: the user said No, or the print mark was refused (the
// database's text has been shown).
bool PrintTrip(AppWindow* window, qint64 numero);

} // namespace despachos
