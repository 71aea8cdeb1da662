#pragma once

// The second click of a double-click whose first click opened a window. The new window often
// appears under the pointer; without a guard the second click lands in it, and a double-click on
// its list opens a record the user never chose. A window that opens another on a single click
// calls SwallowRestOfDoubleClick() once the other is open.

class QPoint;
class QWidget;

namespace despachos {

// Drops the mouse presses, double-clicks and releases that `opened` gets at the place of the
// click that opened it, `clickedAt` on the screen (within the desktop's double-click distance), during the
// desktop's double-click interval: the rest of that double-click. The first release ends it; so do a click
// elsewhere or in another window, which reaches its target as usual, and the end of the interval.
void SwallowRestOfDoubleClick(QWidget* opened, const QPoint& clickedAt);

} // namespace despachos
