#pragma once

// Keyboard behaviour the windows share, attached to a window or a control by name:
//
//     installFormNavigation(this);                 // Enter / Esc move between the fields
//     installKeyRule(tUsuario, KeyRule::LowerCase);
//     installSelectAllOnFocus(tUsuario);
//     onKey(lvData, Qt::Key_Return, [this] { modificar(); });
//     onKey(lvData, Qt::Key_Escape, [this] { close(); });

#include <functional>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace despachos {

// The window sees every key before its controls: Enter (Return or keypad Enter) moves the focus
// to the next control in tab order and Esc to the previous one; the key itself never reaches the
// control, buttons included (Space presses a focused button, as in any window). Open drop-down
// popups and message boxes are windows of their own and keep their keys.
void installFormNavigation(QWidget* window);

// Enter on the focused button presses it in a window without form navigation (Space does in
// every window); in a window with form navigation Enter moves the focus on.
void setPressedByEnter(QAbstractButton* button);

// A button's Alt letter moves the focus to the button before pressing it, as a click does (Qt
// would press it and leave the focus where it was), so that the box being left sees where the
// focus goes: a box that checks its content on leaving lets it go to a button that asks for no
// check. Installed once for the whole program.
void installButtonLetterFocus();

// Lets `control` (and what is inside it) keep Enter and Esc for itself although its window uses
// form navigation, e.g. a list that opens the selected row on Enter.
void setFormNavigationExempt(QWidget* control, bool exempt = true);

enum class KeyRule {
    UpperCase,         // UpperCaseKey on every typed character
    LowerCase,         // LowerCaseKey
    Digits,            // DigitsKey: only digits and the point
    DigitsSinglePoint, // DigitsKey, then SinglePointKey: at most one point
};

// Applies the rule to each typed character: a changed character is typed instead, a refused
// one is swallowed. Pasted text is not filtered.
void installKeyRule(QLineEdit* box, KeyRule rule);
void installKeyRule(QPlainTextEdit* box, KeyRule rule);

// When the box gets the focus (by keyboard or by mouse) its whole text is selected, with the
// caret at the start, so that typing replaces it.
void installSelectAllOnFocus(QLineEdit* box);

// Runs `action` when `key` is pressed, without Ctrl, Alt or Meta, while the focus is in `control`
// or inside it (a window: anywhere in it); the key is consumed. Qt::Key_Return stands for both
// Enter keys. A handler for Enter or Esc exempts the control from form navigation for that key.
// A later handler for the same key replaces the earlier one.
void onKey(QWidget* control, int key, const std::function<void()>& action);
// The same on the key's release (auto-repeat ignored); the press goes on to the control.
void onKeyRelease(QWidget* control, int key, const std::function<void()>& action);

} // namespace despachos
