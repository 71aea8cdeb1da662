#include "reports/ScoreChart.h"

#include "core/Format.h"
#include "widgets/DbColor.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDateTimeAxis>
#include <QFont>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <array>

namespace despachos::ScoreChart {

namespace {

// Periods up to this many days draw a bar per day; longer ones a line over the dates.
constexpr int MaxDayBars = 62;
// Day labels along the per-day axis: two-digit day numbers side by side in a chart a third of
// a page wide.
constexpr int MaxDayLabels = 10;

// Axis labels and legend a size smaller than the chart's texts, so that sixteen bars or three
// long series names still fit a chart a third of a page wide.
QFont smallFont() {
    QFont font;
    font.setPointSizeF(font.pointSizeF() * 0.8);
    return font;
}

std::unique_ptr<QChart> newChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(smallFont());
    return chart;
}

// A value axis from 0 with whole steps for counts.
QValueAxis* countAxis(double highest) {
    auto* axis = new QValueAxis;
    axis->setRange(0, std::max(1.0, highest));
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->applyNiceNumbers();
    return axis;
}

void attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    x->setLabelsFont(smallFont());
    y->setLabelsFont(smallFont());
    // Qt cuts a label to "..." at the first pixel it lacks; a day number that touches its
    // neighbour reads better than none.
    x->setTruncateLabels(false);
    chart.addSeries(series);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

// A bar per day, but a label only every few days, so that a month's day numbers do not run
// together: at most MaxDayLabels labels, each under its bar. The day of the month alone while the
// period stays in one month, with the month's name otherwise (labels must differ).
QCategoryAxis* dayAxis(const std::vector<DayTotal>& days) {
    const bool oneMonth = days.empty() || (days.front().day.year() == days.back().day.year() &&
                                           days.front().day.month() == days.back().day.month());
    const int most = oneMonth ? MaxDayLabels : MaxDayLabels / 2;
    const int count = int(days.size());
    const int step = std::max(1, (count + most - 1) / most);
    auto* axis = new QCategoryAxis;
    axis->setRange(-0.5, count - 0.5);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    for (int i = 0; i < count; i += step)
        axis->append(Format(days[size_t(i)].day, oneMonth ? QStringLiteral("d") : QStringLiteral("d-MMM")),
                     i);
    return axis;
}

// The kinds in the legend, short enough for three to stand side by side under the chart.
QString legendName(BacklogKind kind) {
    switch (kind) {
    case BacklogKind::PendingDispatch:
        return QStringLiteral("Por despachar");
    case BacklogKind::OnTheRoad:
        return QStringLiteral("En ruta");
    case BacklogKind::PickupsWaiting:
        return QStringLiteral("Recogen");
    }
    return {};
}

// The series' colours, in turn: dark ones for a light background, light ones for a dark one.
constexpr std::array<QRgb, 3> OnLight{0x1f4e9a, 0xa34700, 0x2e6b30};
constexpr std::array<QRgb, 3> OnDark{0x8ab4f8, 0xffb060, 0x8fd694};
// The patterns that tell the series apart without their colours.
constexpr std::array<Qt::BrushStyle, 3> Patterns{Qt::SolidPattern, Qt::BDiagPattern, Qt::CrossPattern};
constexpr double LeastContrast = 3.0;

// The colour of the series at `index` on `background`: the theme's text colour where the usual
// one would not stand out enough (a grey background).
QColor seriesColour(int index, const QColor& background, const QColor& text) {
    const bool dark = background.lightnessF() < 0.5;
    const QColor colour = QColor::fromRgb((dark ? OnDark : OnLight)[size_t(index) % OnLight.size()]);
    return ContrastRatio(colour, background) >= LeastContrast ? colour : text;
}

void paintAxes(const QChart& chart, const QColor& text, const QColor& grid) {
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(text);
        axis->setGridLineColor(grid);
    }
}

// The value as the charts' labels write it: whole numbers without decimals.
QString valueText(qreal value) {
    return Format(value, QStringLiteral("#,##0"));
}

// The name of every bar of a chart whose axis names only some of them (a day every few days).
constexpr const char* BarNames = "barNames";

// The categories of the chart's bars, as its horizontal axis names them (empty without names).
QStringList barCategories(const QChart& chart) {
    if (const QVariant names = chart.property(BarNames); names.isValid())
        return names.toStringList();
    for (QAbstractAxis* axis : chart.axes(Qt::Horizontal)) {
        if (auto* bars = qobject_cast<QBarCategoryAxis*>(axis))
            return bars->categories();
    }
    return {};
}

} // namespace

void Paint(QChart& chart, const QPalette& palette) {
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    chart.setBackgroundBrush(background);
    chart.setBackgroundPen(Qt::NoPen);
    chart.setBackgroundRoundness(0);
    chart.setPlotAreaBackgroundVisible(false);
    chart.setTitleBrush(text);
    chart.legend()->setLabelColor(text);
    paintAxes(chart, text, palette.color(QPalette::Mid));
    int index = 0;
    for (QAbstractSeries* series : chart.series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) {
                const QColor colour = seriesColour(index, background, text);
                set->setBrush(QBrush(colour, Patterns[size_t(index) % Patterns.size()]));
                set->setPen(QPen(colour, 1.5));
                set->setLabelColor(text);
                ++index;
            }
        } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
            const QColor colour = seriesColour(index, background, text);
            line->setPen(QPen(colour, 2));
            line->setColor(colour);
            line->setPointsVisible(true);
            line->setMarkerSize(6);
            ++index;
        }
    }
}

QString Description(const QChart& chart) {
    QStringList said;
    const QStringList categories = barCategories(chart);
    for (const QAbstractSeries* series : chart.series()) {
        if (const auto* bars = qobject_cast<const QAbstractBarSeries*>(series)) {
            for (const QBarSet* set : bars->barSets()) {
                QStringList values;
                for (int at = 0; at < set->count(); ++at) {
                    const QString category =
                        at < categories.size() ? categories[at] : QString::number(at + 1);
                    values << category + u' ' + valueText(set->at(at));
                }
                said << set->label() + QStringLiteral(": ") + values.join(QStringLiteral(", "));
            }
        } else if (const auto* line = qobject_cast<const QXYSeries*>(series)) {
            QStringList values;
            for (const QPointF& point : line->points())
                values << Format(QDateTime::fromMSecsSinceEpoch(qint64(point.x())).date(),
                                 QStringLiteral("dd-MMM-yy")) +
                              u' ' + valueText(point.y());
            said << values.join(QStringLiteral(", "));
        }
    }
    return said.join(QStringLiteral(". ")) + u'.';
}

std::unique_ptr<QChart> DeliveryDays(const DispatchScore& score) {
    auto chart = newChart(QStringLiteral("Facturas por días a la entrega"));
    auto* set = new QBarSet(QStringLiteral("Facturas"));
    QStringList bars;
    int highest = 0;
    for (int bar = 0; bar < DeliveryDayBars; ++bar) {
        *set << score.byDays[size_t(bar)];
        bars << DispatchScore::dayBarName(bar);
        highest = std::max(highest, score.byDays[size_t(bar)]);
    }
    auto* series = new QBarSeries;
    series->append(set);
    auto* x = new QBarCategoryAxis;
    x->append(bars);
    x->setTitleText(QStringLiteral("Días"));
    attach(*chart, series, x, countAxis(highest));
    chart->legend()->hide();
    return chart;
}

std::unique_ptr<QChart> WeightPerDay(const DispatchScore& score) {
    auto chart = newChart(QStringLiteral("Peso entregado por día (Kg.)"));
    double highest = 0;
    for (const DayTotal& day : score.perDay)
        highest = std::max(highest, day.weight);
    auto* y = new QValueAxis;
    y->setRange(0, std::max(1.0, highest));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->applyNiceNumbers();
    if (score.perDay.size() <= size_t(MaxDayBars)) {
        auto* set = new QBarSet(QStringLiteral("Kg."));
        for (const DayTotal& day : score.perDay)
            *set << day.weight;
        auto* series = new QBarSeries;
        series->append(set);
        QCategoryAxis* x = dayAxis(score.perDay);
        QStringList days;
        for (const DayTotal& day : score.perDay)
            days << Format(day.day, QStringLiteral("d-MMM"));
        chart->setProperty(BarNames, days);
        x->setTitleText(QStringLiteral("Día"));
        attach(*chart, series, x, y);
    } else {
        auto* series = new QLineSeries;
        for (const DayTotal& day : score.perDay)
            series->append(double(QDateTime(day.day, QTime(12, 0)).toMSecsSinceEpoch()), day.weight);
        auto* x = new QDateTimeAxis;
        x->setFormat(QStringLiteral("dd-MMM-yy"));
        x->setTickCount(6);
        attach(*chart, series, x, y);
    }
    chart->legend()->hide();
    return chart;
}

std::unique_ptr<QChart> BacklogByAge(const DispatchScore& score) {
    auto chart = newChart(QStringLiteral("Pendientes por antigüedad (días)"));
    auto* series = new QStackedBarSeries;
    std::array<int, AgeBandCount> totals{};
    for (BacklogKind kind :
         {BacklogKind::PendingDispatch, BacklogKind::OnTheRoad, BacklogKind::PickupsWaiting}) {
        auto* set = new QBarSet(legendName(kind));
        for (int band = 0; band < AgeBandCount; ++band) {
            const int count = score.backlogOf(kind).byAge[size_t(band)];
            *set << count;
            totals[size_t(band)] += count;
        }
        series->append(set);
    }
    QStringList bands;
    for (int band = 0; band < AgeBandCount; ++band)
        bands << DispatchScore::ageBandName(band);
    auto* x = new QBarCategoryAxis;
    x->append(bands);
    attach(*chart, series, x, countAxis(*std::max_element(totals.begin(), totals.end())));
    return chart;
}

QImage Picture(std::unique_ptr<QChart> chart, const QSize& pixels) {
    constexpr qreal Enlarged = 2.5;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QGraphicsScene scene; // owns the chart from here on
    QChart* drawn = chart.release();
    // Paper's colours, whatever the screen's theme.
    QPalette paper;
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::Mid, QColor(0xc0, 0xc0, 0xc0));
    Paint(*drawn, paper);
    scene.addItem(drawn);
    const QRectF area(0, 0, pixels.width() / Enlarged, pixels.height() / Enlarged);
    drawn->setGeometry(area);
    scene.setSceneRect(area);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), area);
    return image;
}

ScoreCharts Pictures(const DispatchScore& score, const QSize& pixels) {
    return {Picture(DeliveryDays(score), pixels), Picture(WeightPerDay(score), pixels),
            Picture(BacklogByAge(score), pixels)};
}

} // namespace despachos::ScoreChart
