/*
 * Checks reading vehicle weights from database values, the load's share of the vehicle's maximum,
 * the load level and shown percent at their edges, and reading an invoice code as a series and a
 * number.
 */
#include "core/VehicleLoad.h"

#include "core/InvoiceCode.h"

#include <gtest/gtest.h>
#include <limits>

using namespace despachos;

TEST(VehicleLoad, WeightsReadAlikeFromEveryRoad) {
    // The embedded database gives numbers; an ODBC driver may give DECIMAL columns as text.
    const struct {
        const char* name;
        QVariant value;
        double weight;
        std::optional<double> maximum;
    } cases[] = {
        {"double", QVariant(1360.8), 1360.8, 1360.8},
        {"integer", QVariant(qlonglong(8000)), 8000, 8000},
        {"decimal as text", QVariant(QStringLiteral("1360.800")), 1360.8, 1360.8},
        {"NULL", QVariant(), 0, std::nullopt},
        {"typed NULL", QVariant(QMetaType(QMetaType::Double)), 0, std::nullopt},
        {"zero: no maximum", QVariant(0.0), 0, std::nullopt},
        {"negative: no maximum", QVariant(-5.0), -5, std::nullopt},
    };
    // A NULL weight reads as 0, while a NULL, zero or negative value gives no maximum at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(WeightValue(c.value), c.weight);
        EXPECT_EQ(MaximumWeight(c.value), c.maximum);
    }
}

TEST(VehicleLoad, TheShareIsOfTheMaximumAndThereIsNoneWithoutOne) {
    // Built as maximum, then load: 1360.8 of 1000 is 136.08 percent.
    const VehicleLoad over{1000.0, 1360.8};
    const VehicleLoad under{8000.0, 1491.72};
    const VehicleLoad unlimited{std::nullopt, 1360.8};
    EXPECT_DOUBLE_EQ(*over.share(), 136.08);
    // with adds to the load without changing under: 1491.72 plus 508.28 is 2000, a quarter of
    // 8000.
    EXPECT_DOUBLE_EQ(*under.with(508.28).share(), 25.0);
    // Without a maximum there is no share.
    EXPECT_FALSE(unlimited.share());
}

TEST(VehicleLoad, LevelsAndShownPercentsAgreeAtTheEdges) {
    const struct {
        double share;
        LoadLevel level;
        int percent;
    } cases[] = {
        {0.0, LoadLevel::Light, 0},     {89.99, LoadLevel::Light, 89},
        {90.0, LoadLevel::Near, 90},    {99.6, LoadLevel::Near, 99},
        {100.0, LoadLevel::Near, 100},  {100.01, LoadLevel::Over, 101},
        {136.08, LoadLevel::Over, 137}, {1e12, LoadLevel::Over, std::numeric_limits<int>::max()},
    };
    // Light is below 90, Near runs from 90 to 100 inclusive, and Over is above that. The shown
    // percent rounds down up to 100 and up beyond it, so 99.6 shows 99 and 100.01 shows 101. A
    // Near load never shows more than 100, an Over one never shows 100, and huge shares stop at
    // the largest int.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        EXPECT_EQ(LoadLevelOf(c.share), c.level);
        EXPECT_EQ(LoadPercent(c.share), c.percent);
    }
}

// A series of letters, then digits, with a dash, a space or nothing between them. Surrounding
// spaces are dropped, the series is upper-cased and leading zeros go. With a dash, F1 is the
// series; without one, the digits start the number, so F1200 reads as F and 1200. A lone number or
// series, extra text, a second dash, a quote or an overlong number give nothing.
TEST(InvoiceCode, SeriesAndNumberAsTypedOrScanned) {
    const struct {
        const char* text;
        std::optional<InvoiceCode> code;
    } cases[] = {
        {"FQ-12313", InvoiceCode{"FQ", 12313}},
        {"FQ 12313", InvoiceCode{"FQ", 12313}},
        {"FQ12313", InvoiceCode{"FQ", 12313}},
        {"  fq - 0012313 \n", InvoiceCode{"FQ", 12313}},
        {"F1-200", InvoiceCode{"F1", 200}},
        {"F1200", InvoiceCode{"F", 1200}},
        {"12313", std::nullopt},
        {"FQ", std::nullopt},
        {"FQ-12313X", std::nullopt},
        {"FQ-123-13", std::nullopt},
        {"FQ'-1", std::nullopt},
        {"FQ-99999999999999999999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<InvoiceCode> code = ReadInvoiceCode(QString::fromUtf8(c.text));
        ASSERT_EQ(code.has_value(), c.code.has_value());
        if (code) {
            EXPECT_EQ(code->Serie, c.code->Serie);
            EXPECT_EQ(code->Numero, c.code->Numero);
            // text() writes the series, a dash and the number without leading zeros.
            EXPECT_EQ(code->text(), c.code->Serie + "-" + QString::number(c.code->Numero));
        }
    }
}
