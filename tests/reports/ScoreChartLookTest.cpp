// The statistics charts as a person who cannot tell colours apart, one with a dark or
// high-contrast theme and a screen reader user meet them: series told apart by pattern, colours at
// least 3:1 against the background the theme gives, and every chart named and described.

#include "WindowTestSupport.h"
#include "documents/DispatchScore.h"
#include "reports/ChartView.h"
#include "reports/ScoreChart.h"
#include "reports/frmRep_Estadistica.h"
#include "widgets/DbColor.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <functional>

namespace despachos::test {
namespace {

// A score with something in every series: a backlog of each kind in several age bands.
DispatchScore sampleScore() {
    DispatchScore score;
    score.from = QDate(2024, 3, 1);
    score.to = QDate(2024, 3, 4);
    score.byDays = {5, 9, 4, 2, 1, 0, 0, 0, 0, 0, 3};
    for (int day = 1; day <= 4; ++day)
        score.perDay.push_back({QDate(2024, 3, day), day, 100.0 * day});
    score.backlog[0].byAge = {4, 3, 2, 1, 1, 1};
    score.backlog[1].byAge = {3, 3, 2, 2, 1, 0};
    score.backlog[2].byAge = {2, 2, 2, 1, 0, 1};
    return score;
}

// The chart drawn on the theme's background, as a view shows it.
QImage drawn(const Chart& chart, const QPalette& palette) {
    const QRectF area(0, 0, 480, 360);
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        ScoreChart::Draw(painter, area, chart, palette);
    }
    return image;
}

int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    }
    return count;
}

struct Theme {
    const char* name;
    QPalette palette;
};

QList<Theme> themes() {
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    return {{"light", light}, {"dark", DarkPalette()}, {"high contrast", HighContrastPalette()}};
}

TEST(ScoreChartLook, SeriesStandOutFromTheThemesBackgroundByColourAndPattern) {
    for (const Theme& theme : themes()) {
        SCOPED_TRACE(theme.name);
        const QColor background = theme.palette.color(QPalette::Base);
        const Chart chart = ScoreChart::BacklogByAge(sampleScore());
        const ScoreChart::Look look = ScoreChart::LookOn(theme.palette);
        const QImage image = drawn(chart, theme.palette);
        // The chart lies on the theme's background, not on white (inside the border a view draws).
        EXPECT_EQ(image.pixelColor(12, 12).rgb(), background.rgb());
        ASSERT_EQ(chart.series.size(), 3u);
        ASSERT_GE(look.series.size(), 3);
        QSet<int> patterns;
        for (size_t index = 0; index < chart.series.size(); ++index) {
            const std::string name = chart.series[index].name.toStdString();
            const QBrush& brush = look.series[qsizetype(index)];
            EXPECT_GE(ContrastRatio(brush.color(), background), 3.0) << name;
            // Drawn in that colour: the bar's outline at least, a tall bar's worth of pixels.
            EXPECT_GE(pixelsOf(image, brush.color()), 40) << name;
            patterns.insert(int(brush.style()));
        }
        EXPECT_EQ(patterns.size(), 3);
        EXPECT_GE(ContrastRatio(look.text, background), 4.5);
        // The title is drawn in the text colour.
        EXPECT_GE(pixelsOf(image.copy(0, 0, 480, 24), look.text), 10);
    }
}

TEST(ScoreChartLook, TheDescriptionSaysEverySeriesAndValue) {
    const DispatchScore score = sampleScore();
    QStringList days;
    for (int bar = 0; bar < DeliveryDayBars; ++bar)
        days << DispatchScore::dayBarName(bar) + u' ' + QString::number(score.byDays[size_t(bar)]);
    EXPECT_EQ(ScoreChart::Description(ScoreChart::DeliveryDays(score)),
              QStringLiteral("Facturas: ") + days.join(QStringLiteral(", ")) + u'.');
    const QString weight = ScoreChart::Description(ScoreChart::WeightPerDay(score));
    EXPECT_EQ(weight, QStringLiteral("Kg.: 1-Mar 100, 2-Mar 200, 3-Mar 300, 4-Mar 400."));
    const QString backlog = ScoreChart::Description(ScoreChart::BacklogByAge(score));
    EXPECT_TRUE(backlog.startsWith(QStringLiteral("Por despachar: ") + DispatchScore::ageBandName(0) +
                                   QStringLiteral(" 4, ")))
        << backlog.toStdString();
    EXPECT_TRUE(backlog.contains(QStringLiteral(". En ruta: "))) << backlog.toStdString();
    EXPECT_TRUE(backlog.contains(QStringLiteral(". Recogen: ") + DispatchScore::ageBandName(0) +
                                 QStringLiteral(" 2, ")))
        << backlog.toStdString();
}

class ScoreChartsOnScreen : public WindowTest {};

TEST_F(ScoreChartsOnScreen, EachChartIsOneNamedStopInTheColoursOfTheTheme) {
    const DarkThemeScope dark;
    frmRep_Estadistica& view = frmRep_Estadistica::instance();
    view.show();
    ASSERT_TRUE(waitActive(&view));
    control<QPushButton>(&view, QStringLiteral("Cubo"))->click();
    settle();
    ASSERT_NE(view.score(), nullptr);
    ASSERT_FALSE(view.score()->isEmpty());
    for (const char* name : {"chDias", "chPeso", "chPendientes"}) {
        SCOPED_TRACE(name);
        auto* chart = control<ChartView>(&view, QString::fromLatin1(name));
        ASSERT_TRUE(chart->isVisible());
        EXPECT_EQ(chart->accessibleName(), chart->chart().title);
        EXPECT_EQ(chart->accessibleDescription(), ScoreChart::Description(chart->chart()));
        // One stop of the focus, as a screen reader sees the chart and its parts.
        int stops = 0;
        const std::function<void(QAccessibleInterface*)> count = [&](QAccessibleInterface* part) {
            stops += part->state().focusable ? 1 : 0;
            for (int at = 0; at < part->childCount(); ++at)
                count(part->child(at));
        };
        count(QAccessible::queryAccessibleInterface(chart));
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(chart->grab().toImage().pixelColor(12, 12).rgb(),
                  DarkPalette().color(QPalette::Base).rgb());
    }
    // The theme changes back while the charts show: they follow.
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    {
        const ThemeScope back(light);
        settle();
        EXPECT_EQ(
            control<ChartView>(&view, QStringLiteral("chDias"))->grab().toImage().pixelColor(12, 12).rgb(),
            QColor(Qt::white).rgb());
    }
}

} // namespace
} // namespace despachos::test
