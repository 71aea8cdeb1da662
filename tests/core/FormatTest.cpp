/*
 * Pins down Format, which renders dates, times and numbers through spreadsheet-style patterns, and
 * ParseDate and ParseDateTime, which read date texts back. One fixed moment, Friday 5 March 2021
 * at 14:07:09, is rendered from a QDateTime, from a QVariant holding it and from three text
 * spellings of it, so parsing and formatting are checked together. Number cases cover grouping,
 * half-away-from-zero rounding, sections split by semicolons, literal text, percent and scaling.
 * Further cases fix English month names under a German default locale, rounding to the second,
 * NULL and text values, and day counts.
 */
#include "core/Format.h"

#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

using namespace despachos;

namespace {

// The shared moment for the date tests: a Friday afternoon, so 12-hour forms give PM and weekday
// tokens give Friday.
const QDateTime Sample(QDate(2021, 3, 5), QTime(14, 7, 9));

struct PatternCase {
    const char* pattern;
    const char* expected;
};

struct NumberCase {
    double value;
    const char* pattern;
    const char* expected;
};

} // namespace

// MMM and mmm both give the English month abbreviation; AMPM switches the hours to a 12-hour
// clock, so 14 becomes 02 PM.
TEST(Format, EveryDatePatternOfTheWindowsAndDocuments) {
    const PatternCase cases[] = {
        {"dd-MMM-yyyy", "05-Mar-2021"},
        {"dd-mmm-yyyy", "05-Mar-2021"},
        {"d-mmm-yyyy", "5-Mar-2021"},
        {"dd-mmm-yy", "05-Mar-21"},
        {"DD-MM-yyyy", "05-03-2021"},
        {"YYYY-MM-DD", "2021-03-05"},
        {"HH:MM:SS", "14:07:09"},
        {"dd-MMM-yyyy HH:MM AMPM", "05-Mar-2021 02:07 PM"},
        {"dd-MMM-yyyy HH:MM:SS AMPM", "05-Mar-2021 02:07:09 PM"},
        {"dd-MMM-yyyy   HH:MM:SS", "05-Mar-2021   14:07:09"},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Format(Sample, c.pattern), c.expected);
        EXPECT_EQ(Format(QVariant(Sample), c.pattern), c.expected);
        // The three texts are the same moment written ISO with a space, day-month-name, and ISO
        // with a T and milliseconds; each must parse back before it is formatted.
        EXPECT_EQ(Format(QVariant("2021-03-05 14:07:09"), c.pattern), c.expected);
        EXPECT_EQ(Format(QVariant("05-Mar-2021 14:07:09"), c.pattern), c.expected);
        EXPECT_EQ(Format(QVariant("2021-03-05T14:07:09.000"), c.pattern), c.expected);
    }
}

// "m" means minutes after an hour token or before seconds and months elsewhere, so "h:m:s" gives
// 14:7:9 while "m/d/yy" gives 3. "y" is the day of the year (31 + 28 + 5 = 64), "w" the weekday
// counted from Sunday as 1 (Friday = 6), and "ww" the week of the year counted from Sunday, with 1
// to 2 January as week 1, which puts 5 March in week 10. Quoted text and a backslash-escaped
// letter are copied as they stand.
TEST(Format, OtherDateTokens) {
    const PatternCase cases[] = {
        {"mmmm d, yyyy", "March 5, 2021"},
        {"dddd dd", "Friday 05"},
        {"ddd", "Fri"},
        {"ddddd", "05-Mar-2021"},
        {"h:nn am/pm", "2:07 pm"},
        {"hh:mm A/P", "02:07 P"},
        {"h:m:s", "14:7:9"},
        {"mm:ss", "07:09"},
        {"m/d/yy", "3/5/21"},
        {"y", "64"},
        {"q", "1"},
        {"w", "6"},
        {"ww", "10"},
        {"\"Fecha: \"dd\\d", "Fecha: 05d"},
        {"yyyymmdd", "20210305"},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Format(Sample, c.pattern), c.expected);
    }
}

// Midnight's hour shows as 12 AM and noon as 12 PM; the other hours drop 12 in the afternoon.
TEST(Format, TwelveHourClock) {
    const struct {
        QTime time;
        const char* expected;
    } cases[] = {
        {QTime(0, 30), "12:30 AM"},
        {QTime(11, 59), "11:59 AM"},
        {QTime(12, 0), "12:00 PM"},
        {QTime(23, 5), "11:05 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Format(QDateTime(QDate(2021, 3, 5), c.time), "HH:MM AMPM"), c.expected);
    }
}

// The German default must change neither the English month names, in both formatting and parsing,
// nor the comma grouping and dot decimal; the previous default is put back at the end.
TEST(Format, EnglishMonthsWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        const QString expected = QString("15-%1-2021").arg(months[month - 1]);
        EXPECT_EQ(Format(QDate(2021, month, 15), "dd-MMM-yyyy"), expected);
        EXPECT_EQ(ParseDate(expected), QDate(2021, month, 15));
    }
    EXPECT_EQ(Format(1234.5, "#,##0.00"), "1,234.50");
    QLocale::setDefault(saved);
}

// 600 ms rounds up to the next second and 400 ms down; the last case carries the extra second over
// the minute, hour, day and year.
TEST(Format, TimesAreRoundedToTheSecond) {
    EXPECT_EQ(Format(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9, 600)), "HH:MM:SS"), "14:07:10");
    EXPECT_EQ(Format(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9, 400)), "HH:MM:SS"), "14:07:09");
    EXPECT_EQ(Format(QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59, 700)), "dd-MMM-yyyy HH:MM:SS"),
              "01-Jan-2022 00:00:00");
}

// "#,###" has no 0 placeholder, so a value that rounds to zero gives empty text; 0.005 rounds up
// to 0.01 with two decimals, and -5.5 rounds away from zero to -6.
TEST(Format, EveryNumberPatternOfTheWindowsAndDocuments) {
    const NumberCase cases[] = {
        {1234567.891, "##,##0.00", "1,234,567.89"},
        {0, "##,##0.00", "0.00"},
        {-5.5, "##,##0.00", "-5.50"},
        {0.005, "##,##0.00", "0.01"},
        {1234567.891, "##,##0.00000", "1,234,567.89100"},
        {0, "##,##0.00000", "0.00000"},
        {-5.5, "##,##0.00000", "-5.50000"},
        {0.005, "##,##0.00000", "0.00500"},
        {1250, "##,##0.00000", "1,250.00000"},
        {1234567.891, "#,##0", "1,234,568"},
        {0, "#,##0", "0"},
        {-5.5, "#,##0", "-6"},
        {0.005, "#,##0", "0"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0, "#,##0.00", "0.00"},
        {-5.5, "#,##0.00", "-5.50"},
        {0.005, "#,##0.00", "0.01"},
        {1234567.891, "#,###", "1,234,568"},
        {0, "#,###", ""},
        {-5.5, "#,###", "-6"},
        {0.005, "#,###", ""},
        {1234567.891, "0.00000", "1234567.89100"},
        {0, "0.00000", "0.00000"},
        {-5.5, "0.00000", "-5.50000"},
        {0.005, "0.00000", "0.00500"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(Format(c.value, c.pattern), c.expected);
        EXPECT_EQ(Format(QVariant(c.value), c.pattern), c.expected);
    }
}

// 2.675 and 1.005 round up although their binary values lie just below the half, so rounding works
// on the decimal value. -0.001 rounds to zero and loses its sign. A trailing comma divides by a
// thousand (1234567 gives 1,235). With three sections, a negative value is written in the second
// section without its own minus sign and zero uses the third. A minus sign goes before literal
// text. "0.0#" keeps the second decimal only when it is not zero.
TEST(Format, RoundingAndSigns) {
    const NumberCase cases[] = {
        {2.5, "#,##0", "3"},
        {-2.5, "#,##0", "-3"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {999.995, "#,##0.00", "1,000.00"},
        {-999.995, "#,##0.00", "-1,000.00"},
        {-0.001, "0.00", "0.00"},
        {-0.4, "#,###", ""},
        {123456789012.5, "#,##0", "123,456,789,013"},
        {0.5, "#,##0.00", "0.50"},
        {0.5, "#.##", ".5"},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {1, "0.0#", "1.0"},
        {7, "000", "007"},
        {0.125, "0.0%", "12.5%"},
        {1234567, "#,##0,", "1,235"},
        {1234.5, "\"Q \"#,##0.00", "Q 1,234.50"},
        {-1234.5, "\"Q \"#,##0.00", "-Q 1,234.50"},
        {5, "#,##0;(#,##0);\"cero\"", "5"},
        {-5, "#,##0;(#,##0);\"cero\"", "(5)"},
        {0, "#,##0;(#,##0);\"cero\"", "cero"},
        {5551234, "###-####", "555-1234"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(Format(c.value, c.pattern), c.expected);
    }
}

// Every kind of NULL, an invalid date and empty or blank text give empty output; text that reads
// as neither a date nor a number is returned unchanged. Whole numbers count days from 30 December
// 1899, so 44260 is 5 March 2021 and .5 adds twelve hours. A date with pattern "0" gives the count
// back. An empty pattern chooses a general form that depends on the value's kind.
TEST(Format, ValuesOfEveryKind) {
    const struct {
        const char* name;
        QVariant value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"NULL", QVariant(), "dd-MMM-yyyy", ""},
        {"typed NULL", QVariant(QMetaType(QMetaType::QDateTime)), "dd-MMM-yyyy", ""},
        {"NULL number", QVariant(QMetaType(QMetaType::Double)), "#,##0.00", ""},
        {"invalid date", QVariant(QDate()), "dd-MMM-yyyy", ""},
        {"empty text", QVariant(""), "#,##0.00", ""},
        {"blank text", QVariant("   "), "dd-MMM-yyyy", ""},
        {"text that is no date", QVariant("pendiente"), "dd-MMM-yyyy", "pendiente"},
        {"text that is no number", QVariant("N/A"), "#,##0.00", "N/A"},
        {"date", QVariant(QDate(2021, 3, 5)), "dd-MMM-yyyy HH:MM", "05-Mar-2021 00:00"},
        {"time", QVariant(QTime(8, 30)), "HH:MM:SS", "08:30:00"},
        {"time text", QVariant("08:30:00"), "HH:MM:SS", "08:30:00"},
        {"date text with AM/PM", QVariant("05-Mar-2021 02:07:09 PM"), "HH:MM:SS", "14:07:09"},
        {"integer", QVariant(1250), "#,###", "1,250"},
        {"long integer", QVariant(qlonglong(9876543210)), "#,##0", "9,876,543,210"},
        {"number text", QVariant("1250"), "#,###", "1,250"},
        {"number text with commas", QVariant("1,250.5"), "#,##0.00", "1,250.50"},
        {"negative number text", QVariant(" -5.5 "), "0.00", "-5.50"},
        {"day count as a date", QVariant(44260), "dd-MMM-yyyy", "05-Mar-2021"},
        {"fractional day count", QVariant(44260.5), "dd-MMM-yyyy HH:MM", "05-Mar-2021 12:00"},
        {"date as a day count", QVariant(QDate(2021, 3, 5)), "0", "44260"},
        {"general number", QVariant(1234.5), "", "1234.5"},
        {"general small number", QVariant(0.1), "", "0.1"},
        {"general date", QVariant(QDate(2021, 3, 5)), "", "05-Mar-2021"},
        {"general date and time", QVariant(Sample), "", "05-Mar-2021 2:07:09 PM"},
        {"general text", QVariant("abc"), "", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c.value, c.pattern), c.expected);
    }
}

// Two-digit years 00 to 29 go to the 2000s and 30 to 99 to the 1900s. Trailing time text is
// allowed but must be valid (hour 25 fails). A bare time or a bare number is not a date.
TEST(ParseDate, AcceptedAndRefusedTexts) {
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {
        {"05-Mar-2021", QDate(2021, 3, 5)},
        {"5-mar-2021", QDate(2021, 3, 5)},
        {"05-MAR-2021", QDate(2021, 3, 5)},
        {"05-March-2021", QDate(2021, 3, 5)},
        {"05-Mar-21", QDate(2021, 3, 5)},
        {"05-Mar-99", QDate(1999, 3, 5)},
        {"05-Mar-29", QDate(2029, 3, 5)},
        {"05-Mar-30", QDate(1930, 3, 5)},
        {"05-Mar-00", QDate(2000, 3, 5)},
        {" 05 Mar 2021 ", QDate(2021, 3, 5)},
        {"2021-03-05", QDate(2021, 3, 5)},
        {"2021-03-05 14:07:09", QDate(2021, 3, 5)},
        {"2021-03-05T14:07:09.123", QDate(2021, 3, 5)},
        {"05-03-2021", QDate(2021, 3, 5)},
        {"05/03/2021", QDate(2021, 3, 5)},
        {"05-Mar-2021 2:07 PM", QDate(2021, 3, 5)},
        {"31-Feb-2021", QDate()},
        {"2021-13-01", QDate()},
        {"05-Xyz-2021", QDate()},
        {"05-Mar-2021 25:00", QDate()},
        {"", QDate()},
        {"abc", QDate()},
        {"14:07:09", QDate()},
        {"1234", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDate(c.text), c.expected);
    }
}

// 12 am is hour 0, a fraction of a second is kept as milliseconds, and a text with no date takes
// the day-count origin 30 December 1899; a 12-hour suffix after hour 13 makes the text invalid.
TEST(ParseDate, DateAndTime) {
    EXPECT_EQ(ParseDateTime("05-Mar-2021 02:07:09 PM"), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(ParseDateTime("05-Mar-2021 12:07 am"), QDateTime(QDate(2021, 3, 5), QTime(0, 7)));
    EXPECT_EQ(ParseDateTime("2021-03-05 14:07:09.5"), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9, 500)));
    EXPECT_EQ(ParseDateTime("2021-03-05"), QDateTime(QDate(2021, 3, 5), QTime(0, 0)));
    EXPECT_EQ(ParseDateTime("14:07"), QDateTime(QDate(1899, 12, 30), QTime(14, 7)));
    EXPECT_FALSE(ParseDateTime("13:00 PM").isValid());
    EXPECT_FALSE(ParseDateTime("no es fecha").isValid());
}
