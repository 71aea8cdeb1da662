#pragma once

// Small value routines every window shares.

#include <QString>
#include <QVariant>

namespace despachos {

// The number a value shows. NULL and empty text give 0. Commas (thousands separators of the
// displays) are removed and blanks (space, tab, line feed) ignored wherever they stand; then the
// longest leading decimal number is read: point as decimal mark, optional sign, exponent with E
// or D; &H and &O start hexadecimal and octal whole numbers. Text that starts with no number
// gives 0, so "1,250.50" is 1250.5, "12 cajas" 12, "1 000" 1000 and "abc" 0.
double ToNumber(const QVariant& value);

// Whether values of the type are numbers (integers of every size, floating point). A yes/no value
// is not: a window shows it as text.
bool IsNumberType(int typeId);

// The replacement when the value is NULL, else the value.
QVariant NullTo(const QVariant& value, const QVariant& replacement);

// The value's text without surrounding spaces, padded with spaces to `width`: after the text
// (left-aligned) when `side` is "D", before it for any other side. A text already longer than
// the width comes back unchanged.
QString PadText(const QVariant& value, int width, const QString& side);

// Whether `item` equals one of the comma-separated items of `list`, exactly (no trimming).
// An empty list holds one empty item.
bool ListContains(const QString& list, const QString& item);

// The text without the spaces around it; other blanks stay.
QString TrimSpaces(const QString& text);

} // namespace despachos
