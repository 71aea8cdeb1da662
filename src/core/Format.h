#pragma once

// The one routine that turns dates and numbers into the texts the windows and documents show,
// with the patterns of the classic BASIC Format function:
//
//   dates   d dd ddd dddd  day, with leading zero, weekday abbreviation, weekday name
//           m mm mmm mmmm  month, with leading zero, abbreviation (Jan..Dec), full name;
//                          m and mm after an hour or before seconds are the minutes
//           yy yyyy        two- and four-digit year (y alone: day of the year)
//           h hh n nn s ss hours, minutes, seconds; hours run 0-23 unless the pattern holds
//                          AMPM, AM/PM, am/pm, A/P or a/p, which switch to a 12-hour clock
//           w ww q         weekday number (Sunday 1), week of the year, quarter
//           letters of date tokens are matched without regard to case ("dd-MMM-yyyy")
//   numbers 0 #            digit, optional digit; a comma between digits groups thousands
//           .              decimal point; as many decimals as placeholders after it, rounded
//                          half away from zero; a % multiplies by 100
//           ;              separate patterns for positive; negative; zero values
//   both    \c "text"      literal characters; any other character is copied as it stands
//
// Month and weekday names are always English and the decimal mark is always a point, whatever
// the machine's locale. An empty pattern gives the value's general form.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace despachos {

// Values: QDate, QDateTime, QTime, numbers, and text that reads as a date or a number (ISO
// "yyyy-MM-dd HH:mm:ss", "dd-MMM-yyyy [HH:mm[:ss] [AM|PM]]", "dd-MM-yyyy", "HH:mm[:ss]";
// numbers with a point and optional thousands commas). A number given a date pattern counts
// days from 30-Dec-1899, and a date given a number pattern gives that count. NULL, an invalid
// date and empty text give empty text; other text is returned as it stands.
QString Format(const QVariant& value, const QString& pattern);
QString Format(const QDate& date, const QString& pattern);
QString Format(const QDateTime& dateTime, const QString& pattern);
QString Format(double number, const QString& pattern);

// A date written "dd-MMM-yyyy" (English month abbreviations or names, any case, two-digit
// years 00-29 as 20xx and 30-99 as 19xx), "dd-MM-yyyy" or "dd/MM/yyyy" (day first), or ISO
// "yyyy-MM-dd"; a time may follow. Anything else, or a day that does not exist, gives a null
// QDate.
QDate ParseDate(const QString& text);
// The same forms with their time (midnight when none is written); a time alone ("14:07:09",
// "2:07 PM") falls on 30-Dec-1899. Anything else gives an invalid QDateTime.
QDateTime ParseDateTime(const QString& text);

} // namespace despachos
