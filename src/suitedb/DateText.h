#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace suitedb {

// The session languages whose month names a date text is read with, as the server reads them.
enum class Language { English, Spanish };

// The date and time texts the suite exchanges: "dd-MMM-yyyy" with English month abbreviations
// in command texts, "YYYY-MM-DD HH:MM:SS.mmm" in the tables.
class DateText {
public:
    // "05-Mar-2021" (month in any case, day of one or two digits), "2021-03-05" or "20210305"
    // -> "2021-03-05"; nullopt when the text is no valid calendar date. The month's abbreviation
    // is the language's: "Dec" in English, "Dic" in Spanish.
    static std::optional<std::string> parseDate(std::string_view text, Language language = Language::English);

    // True for exactly "YYYY-MM-DD HH:MM:SS" with an optional fraction of 1 to 3 digits.
    static bool isDateTime(std::string_view text);

    // A stored DATE/DATETIME value as a DateTime text: a plain date gets "00:00:00";
    // nullopt when the text is neither form.
    static std::optional<std::string> normalize(std::string_view text);

    // The local time now as "YYYY-MM-DD HH:MM:SS.mmm", the form of GETDATE().
    static std::string now();

    static bool validDate(int year, int month, int day);
};

} // namespace suitedb
