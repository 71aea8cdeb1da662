#pragma once

// Printing a trip's reception, as the reception console and the route liquidation window run it:
//
//     if (const std::optional<qint64> trip = selectedTrip())
//         PrintReception(this, *trip);
//
// The user is asked first, since a printed reception can no longer be modified; on Yes the
// reception is closed and its print shown, with `window` disabled while the preview is open.
// When the preview closes, the liquidation window closes if it is open and the reception console
// is enabled, focused and refreshed.

#include <QtGlobal>

namespace despachos {

class AppWindow;

// False when nothing was printed: the user said No, or the database refused to close the
// reception (its text has been shown).
bool PrintReception(AppWindow* window, qint64 numero);

} // namespace despachos
