#include "core/Sql.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using namespace despachos;

TEST(Sql, TextDoublesSingleQuotes) {
    EXPECT_EQ(SqlText("O'Brien"), "O''Brien");
    EXPECT_EQ(SqlText("''"), "''''");
    EXPECT_EQ(SqlText("x'; DROP TABLE Usuarios --"), "x''; DROP TABLE Usuarios --");
    EXPECT_EQ(SqlText(""), "");
    EXPECT_EQ(SqlText("Año \"1\""), "Año \"1\"");
}

TEST(Sql, DateInTheProceduresForm) {
    EXPECT_EQ(SqlDate(QDate(2021, 3, 5)), "05-Mar-2021");
    EXPECT_EQ(SqlDate(QDate(2020, 12, 31)), "31-Dec-2020");
    EXPECT_EQ(SqlDate(QDate()), "");
}

TEST(Sql, NumbersBareAndInvariant) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {12, "12"},
        {0, "0"},
        {-0.0, "0"},
        {-3, "-3"},
        {1250.5, "1250.5"},
        {0.1, "0.1"},
        {-0.25, "-0.25"},
        {1234567.891, "1234567.891"},
        {1e15, "1000000000000000"},
        {0.0000001, "0.0000001"},
        {9876543210.0, "9876543210"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); // decimal comma
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(SqlNumber(c.value), c.expected);
    }
    QLocale::setDefault(saved);
}

// What the database gives for an id or a number, as the whole number a call carries: whole
// numbers of any width, reals without a fraction, digits as some drivers give decimals; never a
// fraction, a text with anything but digits, NULL or another type.
TEST(Sql, IntegerValueTakesOnlyWholeNumbers) {
    const struct {
        const char* name;
        QVariant value;
        std::optional<qint64> expected;
    } cases[] = {
        {"long long", QVariant(qlonglong(266)), 266},
        {"int", QVariant(int(-4)), -4},
        {"unsigned", QVariant(uint(7)), 7},
        {"largest", QVariant(std::numeric_limits<qlonglong>::max()), std::numeric_limits<qint64>::max()},
        {"too large unsigned", QVariant(qulonglong(std::numeric_limits<qlonglong>::max()) + 1), std::nullopt},
        {"whole real", QVariant(345.0), 345},
        {"fraction", QVariant(1.5), std::nullopt},
        {"real past 2^53", QVariant(1e17), std::nullopt},
        {"not a number", QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {"digits", QVariant(QStringLiteral(" 0345 ")), 345},
        {"empty text", QVariant(QString()), std::nullopt},
        {"text with a letter", QVariant(QStringLiteral("34A")), std::nullopt},
        {"text that would change a command", QVariant(QStringLiteral("12, @NUMERO=9")), std::nullopt},
        {"NULL", QVariant(), std::nullopt},
        {"typed NULL", QVariant(QMetaType::fromType<qlonglong>()), std::nullopt},
        {"date", QVariant(QDate(2021, 3, 5)), std::nullopt},
        {"bytes", QVariant(QByteArray("12")), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerValue(c.value), c.expected) << c.name;
}

// A date column reads alike from both backends and from what a grid shows: a typed date or date
// and time as its date, anything else (text, NULL) as the shown text parses.
TEST(Sql, DateValueTakesTypedDatesElseTheShownText) {
    const struct {
        const char* name;
        QVariant value;
        QString shown;
        QDate expected;
    } cases[] = {
        {"date", QVariant(QDate(2024, 2, 29)), "anything", QDate(2024, 2, 29)},
        {"date and time", QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59))), "", QDate(2023, 12, 31)},
        {"text", QVariant(QStringLiteral("x")), "05-Jan-2024", QDate(2024, 1, 5)},
        {"null", QVariant(), "", QDate()},
        {"text no date", QVariant(QStringLiteral("abc")), "abc", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateValue(c.value, c.shown), c.expected) << c.name;
}
