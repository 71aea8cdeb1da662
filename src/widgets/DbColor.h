#pragma once

// Colours as the database keeps them: one integer with red in the low byte, then green, then blue
// (255 is red, 65280 green, 16711680 blue, 16777215 white).

#include <QColor>
#include <QtGlobal>

namespace despachos {

// The colour of a database colour value. A value outside 0 to 16777215 (negative, or with bits
// above blue) is no colour: an invalid QColor, which leaves the cell with its usual background.
QColor ColorFromDb(qint64 value);

// Black or white, whichever reads better on `background`; either way the contrast is at least
// 4.5:1, whatever colour the theme gives text.
QColor TextColorOn(const QColor& background);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), as the WCAG
// accessibility guidelines measure it.
double ContrastRatio(const QColor& first, const QColor& second);

} // namespace despachos
