#pragma once

// Composition of command texts. Texts are composed by plain concatenation exactly as each call
// is written; the one difference is that every text value spliced between single quotes goes
// through SqlText, which doubles its single quotes so that O'Brien reaches the database whole.

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace despachos {

QString SqlText(const QString& value);
// A date as the procedures receive it: "dd-MMM-yyyy" with English month abbreviations.
QString SqlDate(const QDate& date);
// A number written bare: point as decimal mark, no thousands separator.
QString SqlNumber(double value);

// A text read from a list or a label (an id, an invoice or trip number) as the whole number a
// call may carry bare: an optional minus and digits, blanks around them allowed. Anything else
// gives no number, so that no text read back from the screen can change a command.
std::optional<qint64> WholeNumber(const QString& text);

// A value the database gave (an id, an invoice or trip number) as the whole number a call carries:
// a whole number as it is, a real without a fraction, or a text of digits (some drivers give
// decimal columns as text). NULL, a fraction or anything else gives no number.
std::optional<qint64> IntegerValue(const QVariant& value);

// A date column's value as the backends give it: a date, or a date and time from the server (its
// date); any other value is read from `shown`, the text it is shown as, as ParseDate reads it.
//
//     DateValue(row.value(u"Fecha"_s), row.text(u"Fecha"_s))
QDate DateValue(const QVariant& value, const QString& shown);

} // namespace despachos
