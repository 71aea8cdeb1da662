#pragma once

// Rules applied to each key as it is typed. Keys are the typed characters; Backspace, Enter and
// Esc arrive as '\b', '\r' and '\x1b'. The platform layer turns them into event filters.

#include <QChar>
#include <QString>

namespace despachos {

namespace keys {
constexpr char16_t Backspace = u'\b';
constexpr char16_t Enter = u'\r';
constexpr char16_t Escape = u'\x1b';
} // namespace keys

// a-z become A-Z and ñ becomes Ñ; every other key passes unchanged (accented vowels too).
QChar UpperCaseKey(QChar typed);
// A-Z become a-z and Ñ becomes ñ; every other key passes unchanged.
QChar LowerCaseKey(QChar typed);
// Only digits, the point, Backspace, Enter and Esc pass; false means the key is swallowed.
bool DigitsKey(QChar typed);
// A point is swallowed when the text already holds one; false means the key is swallowed.
bool SinglePointKey(const QString& currentText, QChar typed);

} // namespace despachos
