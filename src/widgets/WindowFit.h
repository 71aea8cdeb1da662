#pragma once

// Keeps a window within the free area of its screen (the screen less its panels and task bars),
// whatever the scale and the font: at 200 % a screen of 1280x1024 is a screen of 640x512 to the
// program, smaller than most of its windows.
//
// A window larger than the free area is made smaller; one whose controls need more room than the
// area has shows them in a part that scrolls, and that part scrolls to the control that takes the
// focus. A window that fits is left as it is. AppWindow does this for every window before it is
// first shown, and again once the window system has framed it (the frame is known only then):
//
//     FitWindowToScreen(window);   // before the first show, after its size is restored
//     // ... shown ...
//     FitWindowToScreen(window);   // with the frame the window system gave it

class QWidget;

namespace despachos {

void FitWindowToScreen(QWidget* window);

} // namespace despachos
