#pragma once

// Colours as the database keeps them: one integer with red in the low byte, then green, then blue
// (255 is red, 65280 green, 16711680 blue, 16777215 white).

#include <QColor>
#include <QtGlobal>

namespace despachos {

// The colour of a database colour value. A value outside 0 to 16777215 (negative, or with bits
// above blue) is no colour: an invalid QColor, which leaves the cell with its usual background.
QColor ColorFromDb(qint64 value);

} // namespace despachos
