#pragma once

// The numbers of Format: a number written with a number pattern ("#,##0.00", "0%", separate
// sections for positive; negative; zero), and a number's general form. The decimal mark is
// always a point and the thousands mark a comma, whatever the machine's locale.
//
// Usage: formatNumber(1234.5, QStringLiteral("#,##0.00")) gives "1,234.50".

#include <QString>

namespace despachos::formatting {

// The value written with `pattern`; empty text for a value that is no number.
QString formatNumber(double value, const QString& pattern);
// The general form of a number: every significant digit, a point, no exponent for ordinary values.
QString generalNumber(double value);

} // namespace despachos::formatting
