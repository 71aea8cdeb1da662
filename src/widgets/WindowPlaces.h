#pragma once

// Window sizes, places and list column widths kept from one run to the next, in the user's own
// settings (despachos.conf in the user's config folder, UserSettingsFile; never Orbe.ini), by the
// window's object name. A window without a name keeps nothing. AppWindow does this for every window:
//
//     RestoreWindowPlace(window, placedByProgram);  // once, before the window is first shown
//     KeepColumnWidths(window);                    // the lists the user widened stay widened
//     RememberWindowPlace(window);                 // as it closes

class QWidget;

namespace despachos {

// Gives the window the size it had when it last closed, and its place (maximised again if it
// was) unless the program places the window itself (centred on the screen, on its opener). A
// place partly off the screen is moved onto it; one that no screen shows any more is not used.
// Nothing saved: nothing changes. Returns whether the window got its place back.
bool RestoreWindowPlace(QWidget* window, bool placedByProgram);

// Saves the window's size and place for its next opening; a maximised one's normal size and place.
// Only a window on screen is saved: once it is hidden its place is no longer the one the user saw.
void RememberWindowPlace(const QWidget* window);

// Watches the column headers of every named list and grid of the window: a width the user sets
// by hand (dragging a divider, a double click on it) is saved, and comes back whenever the
// program sizes that column again, in this run and the next. Columns are known by their header
// text, so a list whose columns change keeps the widths of those it still has.
void KeepColumnWidths(QWidget* window);

} // namespace despachos
