#pragma once

// Pop-up menus that a screen reader hears as they open. Left to itself a menu opens with no
// entry current, and a screen reader says nothing until the user presses Down; here every pop-up
// menu of the program (a list's "Opciones", a grid's filter menu, the export menu) opens with
// its first entry that can be chosen current, as Down would make it (a submenu's entry stays
// closed), which Qt reports to the screen reader as the focus (and Enter runs it):
//
//     AnnouncePopupMenus();    // once; AppWindow does it for every window
//
// Submenus are left as Qt opens them: from the keyboard they open with their first entry current.

namespace despachos {

void AnnouncePopupMenus();

} // namespace despachos
