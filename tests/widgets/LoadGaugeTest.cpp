/*
 * Checks the vehicle-load display: the fill and text colours for each LoadLevel, the LoadBar that
 * turns a VehicleLoad into a percentage, a level, a description and an accessible value, the
 * LoadGauge whose setTrip and setMarked fill three weight labels and drive its bar, and
 * ShowLoadOn, which puts the same share on a QAction as an icon and tips. Colour checks go through
 * the local luminance and contrast helpers. Drawn colours are read back from grabbed images and
 * compared with near, because a style may shade the fill.
 */
#include "widgets/LoadGauge.h"

#include "WidgetsTestSupport.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <cmath>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Relative luminance of an sRGB colour: each channel, from 0 to 1, is made linear (divided by
// 12.92 at or below 0.03928, put through the 2.4 power curve above it), then weighted so that
// green counts most. A channel of 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Contrast ratio of two colours, from 1 for equal luminance up to 21 for white against black: (1 +
// 0.05) / (0 + 0.05). The 0.05 keeps black from dividing by zero, and the order of the two
// arguments does not matter.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// True when each RGB channel of seen lies within tolerance of expected; alpha is not compared.
bool near(const QColor& seen, const QColor& expected, int tolerance) {
    return std::abs(seen.red() - expected.red()) <= tolerance &&
           std::abs(seen.green() - expected.green()) <= tolerance &&
           std::abs(seen.blue() - expected.blue()) <= tolerance;
}

// Text of the QLabel that control returns for the given name on the gauge.
QString labelText(const QWidget* gauge, const char* name) {
    return control<QLabel>(gauge, name)->text();
}

// The three levels must all differ in fill, and each level's text colour must reach a contrast
// ratio of at least 4.5 against its own fill.
TEST(LoadColours, EveryLevelHasItsOwnFillAndReadableText) {
    const LoadColours light = LoadColoursOf(LoadLevel::Light);
    const LoadColours near = LoadColoursOf(LoadLevel::Near);
    const LoadColours over = LoadColoursOf(LoadLevel::Over);
    EXPECT_NE(light.fill, near.fill);
    EXPECT_NE(near.fill, over.fill);
    EXPECT_NE(light.fill, over.fill);
    for (const LoadColours& colours : {light, near, over})
        EXPECT_GE(contrast(colours.fill, colours.text), 4.5) << qPrintable(colours.fill.name());
}

TEST(LoadBar, ShowsTheShareInPercentColouredByItsLevel) {
    // Each case gives the load, the bar's expected value and maximum, its level, and the one text
    // expected as both the accessible description and the tool tip. The 100 % case shows that a
    // load exactly at its maximum is still Near, not Over.
    const struct {
        VehicleLoad load;
        int value;
        int maximum;
        LoadLevel level;
        QString description;
    } cases[] = {
        {{8000.0, 1491.72}, 18, 100, LoadLevel::Light, "Carga del vehículo: 18 % (bajo el 90 % del máximo)"},
        {{1200.0, 1100.0}, 91, 100, LoadLevel::Near, "Carga del vehículo: 91 % (cerca del máximo)"},
        {{1000.0, 1000.0}, 100, 100, LoadLevel::Near, "Carga del vehículo: 100 % (cerca del máximo)"},
        {{1000.0, 1360.8}, 137, 137, LoadLevel::Over, "Carga del vehículo: 137 % (sobre el máximo)"},
    };
    QWidget window;
    auto* bar = new LoadBar(&window);
    bar->resize(200, 24);
    ASSERT_TRUE(showActive(&window));
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.description));
        bar->setLoad(c.load);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->value(), c.value);
        // Once the share passes 100, the bar's maximum rises to meet it, as in the 137 % case, so
        // the value stays inside the bar's range.
        EXPECT_EQ(bar->maximum(), c.maximum);
        EXPECT_EQ(bar->text(), QString::number(c.value) + " %");
        EXPECT_EQ(bar->level(), c.level);
        EXPECT_EQ(bar->accessibleDescription(), c.description);
        EXPECT_EQ(bar->toolTip(), c.description);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), "Carga del vehículo");
        ASSERT_NE(accessible->valueInterface(), nullptr);
        EXPECT_EQ(accessible->valueInterface()->currentValue().toInt(), c.value);

        // The filled part is drawn in the level's colour.
        const QImage drawn = bar->grab().toImage();
        // Samples a pixel 6 px in from the left edge at mid-height. Even the smallest share, 18 %
        // of the 200-px bar (36 px), should cover it. A tolerance of 48 per channel leaves room
        // for style shading.
        const QColor filled = drawn.pixelColor(6, drawn.height() / 2);
        EXPECT_TRUE(near(filled, LoadColoursOf(c.level).fill, 48))
            << qPrintable(filled.name()) << " for " << qPrintable(LoadColoursOf(c.level).fill.name());
    }
}

TEST(LoadBar, AVehicleWithoutAMaximumHasNoBar) {
    QWidget window;
    auto* bar = new LoadBar(&window);
    ASSERT_TRUE(showActive(&window));
    bar->setLoad({1000.0, 500.0});
    ASSERT_TRUE(bar->isVisible());
    // Dropping the maximum hides a bar that was visible and gives the no-maximum description,
    // whatever the current weight.
    bar->setLoad({std::nullopt, 500.0});
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->accessibleDescription(), "Carga del vehículo: sin peso máximo");
}

TEST(LoadGauge, ShowsTheTripTheMarkedWeightAndTheirShareTogether) {
    QWidget window;
    auto* gauge = new LoadGauge(&window);
    ASSERT_TRUE(showActive(&window));

    gauge->setTrip({1000.0, 700.5});
    EXPECT_EQ(labelText(gauge, "lPesoMaximo"), "1,000.00 Kg");
    EXPECT_EQ(labelText(gauge, "lPesoActual"), "700.50 Kg");
    EXPECT_EQ(labelText(gauge, "lPesoMarcadas"), "0.00 Kg");
    EXPECT_EQ(gauge->bar()->value(), 70);
    EXPECT_EQ(gauge->bar()->level(), LoadLevel::Light);

    // The marked weight joins the trip weight in the bar's share: 70 becomes 194, and the level
    // moves from Light to Over.
    gauge->setMarked(1234.5);
    EXPECT_EQ(labelText(gauge, "lPesoMarcadas"), "1,234.50 Kg");
    EXPECT_EQ(gauge->bar()->value(), 194);
    EXPECT_EQ(gauge->bar()->level(), LoadLevel::Over);

    // A list without weights: the marked weight is unknown, and the bar shows the trip alone.
    gauge->setMarked(std::nullopt);
    EXPECT_EQ(labelText(gauge, "lPesoMarcadas"), "sin dato");
    EXPECT_EQ(gauge->bar()->value(), 70);

    // Without a maximum the bar is hidden, while the actual and marked labels still show their
    // weights.
    gauge->setTrip({std::nullopt, 700.5});
    gauge->setMarked(300.0);
    EXPECT_EQ(labelText(gauge, "lPesoMaximo"), "sin máximo");
    EXPECT_EQ(labelText(gauge, "lPesoActual"), "700.50 Kg");
    EXPECT_EQ(labelText(gauge, "lPesoMarcadas"), "300.00 Kg");
    EXPECT_FALSE(gauge->bar()->isVisible());
}

TEST(ShowLoadOn, PutsTheShareBesideTheCaptionWithoutChangingIt) {
    QAction action("     265 - Act: 1,360.80 Kg.");
    // The share goes only into the icon and the tips; the caption keeps its own text, leading
    // spaces included.
    ShowLoadOn(&action, {1000.0, 1360.8});
    EXPECT_EQ(action.text(), "     265 - Act: 1,360.80 Kg.");
    EXPECT_FALSE(action.icon().isNull());
    EXPECT_EQ(action.toolTip(), "Carga del vehículo: 137 % (sobre el máximo)");
    EXPECT_EQ(action.statusTip(), action.toolTip());
    // The icon's bar is filled in the level's colour.
    const QImage icon = action.icon().pixmap(16, 16).toImage();
    // (8, 8) is the centre of the 16-px icon, and it must equal the Over fill exactly, with no
    // tolerance as in the bar test.
    EXPECT_EQ(icon.pixelColor(8, 8), LoadColoursOf(LoadLevel::Over).fill);

    // A load without a maximum removes the icon again and puts the no-maximum text in the tool
    // tip.
    ShowLoadOn(&action, {std::nullopt, 1360.8});
    EXPECT_TRUE(action.icon().isNull());
    EXPECT_EQ(action.toolTip(), "Carga del vehículo: sin peso máximo");
}

} // namespace
} // namespace despachos::test
