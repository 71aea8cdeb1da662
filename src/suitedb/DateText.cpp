/*
 * Reads and checks the suite's date texts. parseDate trims spaces and accepts three forms: ISO,
 * eight compact digits, or day-month-year with the session language's month abbreviation. It
 * always answers in ISO form. isDateTime checks the stored date-time form, normalize widens stored
 * values to it, and now formats the local clock the same way. The anonymous helpers do the
 * character checks, and validDate applies the Gregorian calendar on every path.
 */
#include "suitedb/DateText.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace suitedb {

namespace {

constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<const char*, 12> kSpanishMonths = {"ene", "feb", "mar", "abr", "may", "jun",
                                                        "jul", "ago", "sep", "oct", "nov", "dic"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII digits are accepted, with no sign or space. Empty text gives nullopt, not zero.
// Callers pass at most four characters, so the value cannot grow large.
std::optional<int> digits(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Pads the year to four digits and the month and day to two: 2021, 3, 5 gives "2021-03-05".
std::string isoDate(int year, int month, int day) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

// Checks "HH:MM:SS" with an optional fraction of 1 to 3 digits.
bool isTime(std::string_view text) {
    if (text.size() < 8 || !isDigit(text[0]) || !isDigit(text[1]) || text[2] != ':' || !isDigit(text[3]) ||
        !isDigit(text[4]) || text[5] != ':' || !isDigit(text[6]) || !isDigit(text[7])) {
        return false;
    }
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    const int seconds = (text[6] - '0') * 10 + (text[7] - '0');
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return false;
    }
    // Exactly eight characters means there is no fraction. A fraction needs the dot and one to
    // three digits, so lengths 10 to 12 pass: "08:30:00.5" and "08:30:00.125" are accepted,
    // "08:30:00." is not.
    if (text.size() == 8) {
        return true;
    }
    if (text[8] != '.' || text.size() < 10 || text.size() > 12) {
        return false;
    }
    for (std::size_t i = 9; i < text.size(); ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
    }
    return true;
}

bool isIsoDate(std::string_view text) {
    // The separators are checked by position first. digits then rejects signs or spaces in the
    // fields, and validDate rejects impossible days such as "2021-02-30".
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(5, 2));
    const auto day = digits(text.substr(8, 2));
    return year && month && day && DateText::validDate(*year, *month, *day);
}

} // namespace

bool DateText::validDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not, so 1900-02-29 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = (month == 2 && leap) ? 29 : kDays[month - 1];
    return day <= last;
}

std::optional<std::string> DateText::parseDate(std::string_view text, Language language) {
    // Only spaces are trimmed; a tab or other blank left in the text makes every check below fail.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (isIsoDate(text)) {
        return std::string(text);
    }
    // Any eight-character text that is not an ISO date is read as YYYYMMDD or refused here; the
    // month-name form is never tried for it.
    if (text.size() == 8) {
        const auto year = digits(text.substr(0, 4));
        const auto month = digits(text.substr(4, 2));
        const auto day = digits(text.substr(6, 2));
        if (year && month && day && validDate(*year, *month, *day)) {
            return isoDate(*year, *month, *day);
        }
        return std::nullopt;
    }
    // For "05-Mar-2021" the first dash is at 2 and the second at 6, giving "05", "Mar" and "2021".
    // A text with fewer than two dashes is refused.
    const auto firstDash = text.find('-');
    const auto secondDash = firstDash == std::string_view::npos ? firstDash : text.find('-', firstDash + 1);
    if (secondDash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view dayText = text.substr(0, firstDash);
    const std::string_view monthText = text.substr(firstDash + 1, secondDash - firstDash - 1);
    const std::string_view yearText = text.substr(secondDash + 1);
    if (dayText.size() > 2 || monthText.size() != 3 || yearText.size() != 4) {
        return std::nullopt;
    }
    const auto day = digits(dayText);
    const auto year = digits(yearText);
    int month = 0;
    const auto& months = language == Language::Spanish ? kSpanishMonths : kMonths;
    // The input is lowered and compared against the lowercase table. The names within one table
    // are distinct, so at most one matches, and month stays 0 for an unknown abbreviation.
    for (std::size_t i = 0; i < months.size(); ++i) {
        const char* name = months[i];
        if (lower(monthText[0]) == name[0] && lower(monthText[1]) == name[1] &&
            lower(monthText[2]) == name[2]) {
            month = static_cast<int>(i) + 1;
        }
    }
    if (!day || !year || month == 0 || !validDate(*year, month, *day)) {
        return std::nullopt;
    }
    return isoDate(*year, month, *day);
}

bool DateText::isDateTime(std::string_view text) {
    // The date is the first ten characters and the time is everything after the space, so trailing
    // text makes isTime fail.
    return text.size() >= 19 && text[10] == ' ' && isIsoDate(text.substr(0, 10)) && isTime(text.substr(11));
}

std::optional<std::string> DateText::normalize(std::string_view text) {
    if (isDateTime(text)) {
        return std::string(text);
    }
    if (isIsoDate(text)) {
        return std::string(text) + " 00:00:00";
    }
    // SQLite's own date functions write a "T" between date and time.
    if (text.size() >= 19 && text[10] == 'T') {
        // The T is replaced by a space and the whole text is then checked like any other
        // date-time: "2021-03-05T08:30:00" becomes "2021-03-05 08:30:00".
        std::string spaced(text);
        spaced[10] = ' ';
        if (isDateTime(spaced)) {
            return spaced;
        }
    }
    return std::nullopt;
}

std::string DateText::now() {
    const auto current = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(current);
    // The milliseconds are the remainder of the epoch count. They are added to the whole seconds,
    // which localtime turns into local calendar fields.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(current.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    // The reentrant forms fill a caller-owned tm instead of shared static storage; the two
    // platforms take their arguments in opposite order.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

} // namespace suitedb
