#include "core/Sql.h"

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
