#pragma once

// Reading the dates, times and numbers Format and ParseDate take as text: ISO "yyyy-MM-dd
// [HH:mm[:ss[.fff]]]", "dd-MMM-yyyy" with English month names, "dd-MM-yyyy" day first, a time
// alone ("2:07 PM"), and numbers with a point and optional thousands commas.
//
// Usage: if (const auto parsed = parseMoment(text)) use parsed->date, parsed->time.

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace despachos::formatting {

struct ParsedMoment {
    QDate date;
    QTime time;
    bool hasDate = false; // false for a time alone, which falls on day zero
};

// The date and time written in `input`; nullopt when it is neither or names a day that does not
// exist.
std::optional<ParsedMoment> parseMoment(const QString& input);
// A number written with a point as decimal mark, optionally with thousands commas.
std::optional<double> parseNumber(const QString& input);

} // namespace despachos::formatting
