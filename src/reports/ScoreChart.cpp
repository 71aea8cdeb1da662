#include "reports/ScoreChart.h"

#include "core/Format.h"
#include "widgets/DbColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace despachos::ScoreChart {

namespace {

// Periods up to this many days draw a bar per day; longer ones a line over the dates.
constexpr int MaxDayBars = 62;
// Day labels along the per-day axis: two-digit day numbers side by side in a chart a third of
// a page wide.
constexpr int MaxDayLabels = 10;
// Date labels along the axis of a line.
constexpr int LineLabels = 6;

// Room around the chart and between its parts, in pixels.
constexpr double Margin = 4;
constexpr double Gap = 4;
// A bar takes this share of its place's width.
constexpr double BarShare = 0.7;
constexpr double MarkerRadius = 3;

// The series' colours, in turn: dark ones for a light background, light ones for a dark one.
constexpr std::array<QRgb, 3> OnLight{0x1f4e9a, 0xa34700, 0x2e6b30};
constexpr std::array<QRgb, 3> OnDark{0x8ab4f8, 0xffb060, 0x8fd694};
// The patterns that tell the series apart without their colours.
constexpr std::array<Qt::BrushStyle, 3> Patterns{Qt::SolidPattern, Qt::BDiagPattern, Qt::CrossPattern};
constexpr double LeastContrast = 3.0;

// The value as the charts' labels write it: whole numbers without decimals.
QString valueText(double value) {
    return Format(value, QStringLiteral("#,##0"));
}

// The value axis from 0 past `highest` in round steps (1, 2 or 5 times a power of ten, whole
// ones), about five of them.
void setValueAxis(Chart& chart, double highest) {
    const double top = std::max(1.0, highest);
    const double rough = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    chart.step = std::max(1.0, step);
    chart.top = std::ceil(top / chart.step) * chart.step;
}

// Bars at places 0, 1, 2... each named and labelled by `names`.
void setBarPlaces(Chart& chart, const QStringList& names) {
    chart.names = names;
    for (qsizetype at = 0; at < names.size(); ++at) {
        chart.places.push_back(double(at));
        chart.axisLabels.append({double(at), names[at]});
    }
    chart.from = -0.5;
    chart.to = double(names.size()) - 0.5;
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

// A bar per day, but a label only every few days, so that a month's day numbers do not run
// together: at most MaxDayLabels labels, each under its bar. The day of the month alone while the
// period stays in one month, with the month's name otherwise (labels must differ).
void setDayBars(Chart& chart, const std::vector<DayTotal>& days) {
    QStringList names;
    for (const DayTotal& day : days)
        names << Format(day.day, QStringLiteral("d-MMM"));
    setBarPlaces(chart, names);
    const bool oneMonth = days.empty() || (days.front().day.year() == days.back().day.year() &&
                                           days.front().day.month() == days.back().day.month());
    const int most = oneMonth ? MaxDayLabels : MaxDayLabels / 2;
    const int count = int(days.size());
    const int step = std::max(1, (count + most - 1) / most);
    chart.axisLabels.clear();
    for (int at = 0; at < count; at += step)
        chart.axisLabels.append(
            {double(at),
             Format(days[size_t(at)].day, oneMonth ? QStringLiteral("d") : QStringLiteral("d-MMM"))});
    chart.axisTitle = QStringLiteral("Día");
}

// A point per day with deliveries, each at its date, and a few dates along the axis.
void setDayLine(Chart& chart, const std::vector<DayTotal>& days) {
    chart.kind = Chart::Kind::Line;
    const QDate first = days.front().day;
    for (const DayTotal& day : days) {
        chart.names << Format(day.day, QStringLiteral("dd-MMM-yy"));
        chart.places.push_back(double(first.daysTo(day.day)));
    }
    chart.from = -0.5;
    chart.to = chart.places.back() + 0.5;
    const double span = chart.places.back();
    for (int label = 0; label < LineLabels; ++label) {
        const auto place = std::round(span * label / (LineLabels - 1));
        chart.axisLabels.append({place, Format(first.addDays(qint64(place)), QStringLiteral("dd-MMM-yy"))});
    }
}

double labelHeight() {
    return QFontMetricsF(LabelFont()).height();
}

// The series at `index` drawn as bars, each `width` wide and shifted by `shift` from its place,
// on top of `bases` (a stack's lower series), which it then raises.
void drawBars(QPainter& painter, const Geometry& at, const Chart& chart, size_t index, double width,
              double shift, std::vector<double>& bases, const QBrush& brush) {
    painter.setBrush(brush);
    painter.setPen(QPen(brush.color(), 1.5));
    const Chart::Series& series = chart.series[index];
    for (size_t place = 0; place < series.values.size() && place < chart.places.size(); ++place) {
        const double value = series.values[place];
        if (value > 0) {
            const double x = at.xOf(chart.places[place]) + shift;
            const double top = at.yOf(bases[place] + value);
            painter.drawRect(QRectF(x - width / 2, top, width, at.yOf(bases[place]) - top));
        }
        bases[place] += value;
    }
}

// The series at `index` as a line with a marker on each point.
void drawLine(QPainter& painter, const Geometry& at, const Chart& chart, size_t index, const QColor& colour) {
    const Chart::Series& series = chart.series[index];
    QPainterPath line;
    for (size_t place = 0; place < series.values.size() && place < chart.places.size(); ++place) {
        const QPointF point(at.xOf(chart.places[place]), at.yOf(series.values[place]));
        if (place == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 2));
    painter.drawPath(line);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    for (int point = 0; point < line.elementCount(); ++point)
        painter.drawEllipse(QPointF(line.elementAt(point)), MarkerRadius, MarkerRadius);
    painter.restore();
}

void drawSeries(QPainter& painter, const Geometry& at, const Chart& chart, const Look& look) {
    std::vector<double> bases(chart.places.size(), 0.0);
    const double placeWidth = at.plot.width() / (chart.to - chart.from);
    const auto count = double(chart.series.size());
    for (size_t index = 0; index < chart.series.size(); ++index) {
        const QBrush& brush = look.series[qsizetype(index) % look.series.size()];
        switch (chart.kind) {
        case Chart::Kind::Bars: {
            std::vector<double> ground(chart.places.size(), 0.0);
            const double width = placeWidth * BarShare / count;
            drawBars(painter, at, chart, index, width, (double(index) - (count - 1) / 2) * width, ground,
                     brush);
            break;
        }
        case Chart::Kind::StackedBars:
            drawBars(painter, at, chart, index, placeWidth * BarShare, 0, bases, brush);
            break;
        case Chart::Kind::Line:
            drawLine(painter, at, chart, index, brush.color());
            break;
        }
    }
}

void drawValueAxis(QPainter& painter, const Geometry& at, const Chart& chart, const Look& look,
                   const QRectF& area) {
    const double height = labelHeight();
    for (double value = 0; value <= chart.top + chart.step / 2; value += chart.step) {
        const double y = at.yOf(value);
        painter.setPen(QPen(look.grid, 1));
        painter.drawLine(QPointF(at.plot.left(), y), QPointF(at.plot.right(), y));
        painter.setPen(look.text);
        painter.drawText(QRectF(area.left(), y - height / 2, at.plot.left() - Gap - area.left(), height),
                         Qt::AlignRight | Qt::AlignVCenter, valueText(value));
    }
}

// The labels under their places; one at an end of a line's axis is pushed in to stay whole.
void drawHorizontalAxis(QPainter& painter, const Geometry& at, const Chart& chart, const Look& look,
                        const QRectF& area) {
    const QFontMetricsF metrics(LabelFont());
    painter.setPen(look.text);
    for (const auto& [place, label] : chart.axisLabels) {
        const double width = metrics.horizontalAdvance(label) + 2;
        const double left = std::clamp(at.xOf(place) - width / 2, area.left(), area.right() - width);
        painter.drawText(QRectF(left, at.plot.bottom() + Gap, width, metrics.height()), Qt::AlignCenter,
                         label);
    }
    if (!chart.axisTitle.isEmpty())
        painter.drawText(QRectF(at.plot.left(), at.plot.bottom() + Gap + metrics.height(), at.plot.width(),
                                metrics.height()),
                         Qt::AlignCenter, chart.axisTitle);
    painter.setPen(QPen(look.text, 1));
    painter.drawLine(at.plot.bottomLeft(), at.plot.bottomRight());
    painter.drawLine(at.plot.topLeft(), at.plot.bottomLeft());
}

// The series' names under the chart, each after a square of its colour and pattern.
void drawLegend(QPainter& painter, const Chart& chart, const Look& look, const QRectF& area) {
    const QFontMetricsF metrics(LabelFont());
    const double square = metrics.height() * 0.8;
    std::vector<double> widths;
    double total = 0;
    for (const Chart::Series& series : chart.series) {
        widths.push_back(square + Gap + metrics.horizontalAdvance(series.name) + 2 * Gap);
        total += widths.back();
    }
    double x = area.center().x() - total / 2;
    const double y = area.bottom() - Margin - metrics.height();
    for (size_t index = 0; index < chart.series.size(); ++index) {
        const QBrush& brush = look.series[qsizetype(index) % look.series.size()];
        painter.setBrush(brush);
        painter.setPen(QPen(brush.color(), 1.5));
        painter.drawRect(QRectF(x, y + (metrics.height() - square) / 2, square, square));
        painter.setPen(look.text);
        painter.drawText(QRectF(x + square + Gap, y, widths[index], metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, chart.series[index].name);
        x += widths[index];
    }
}

} // namespace

Chart DeliveryDays(const DispatchScore& score) {
    Chart chart;
    chart.title = QStringLiteral("Facturas por días a la entrega");
    chart.axisTitle = QStringLiteral("Días");
    QStringList bars;
    Chart::Series invoices{QStringLiteral("Facturas"), {}};
    int highest = 0;
    for (int bar = 0; bar < DeliveryDayBars; ++bar) {
        bars << DispatchScore::dayBarName(bar);
        invoices.values.push_back(score.byDays[size_t(bar)]);
        highest = std::max(highest, score.byDays[size_t(bar)]);
    }
    setBarPlaces(chart, bars);
    chart.series.push_back(invoices);
    setValueAxis(chart, highest);
    return chart;
}

Chart WeightPerDay(const DispatchScore& score) {
    Chart chart;
    chart.title = QStringLiteral("Peso entregado por día (Kg.)");
    Chart::Series weight{QStringLiteral("Kg."), {}};
    double highest = 0;
    for (const DayTotal& day : score.perDay) {
        weight.values.push_back(day.weight);
        highest = std::max(highest, day.weight);
    }
    if (score.perDay.size() <= size_t(MaxDayBars))
        setDayBars(chart, score.perDay);
    else
        setDayLine(chart, score.perDay);
    chart.series.push_back(weight);
    setValueAxis(chart, highest);
    return chart;
}

Chart BacklogByAge(const DispatchScore& score) {
    Chart chart;
    chart.kind = Chart::Kind::StackedBars;
    chart.title = QStringLiteral("Pendientes por antigüedad (días)");
    chart.legend = true;
    QStringList bands;
    for (int band = 0; band < AgeBandCount; ++band)
        bands << DispatchScore::ageBandName(band);
    setBarPlaces(chart, bands);
    std::array<int, AgeBandCount> totals{};
    for (BacklogKind kind :
         {BacklogKind::PendingDispatch, BacklogKind::OnTheRoad, BacklogKind::PickupsWaiting}) {
        Chart::Series series{legendName(kind), {}};
        for (int band = 0; band < AgeBandCount; ++band) {
            const int count = score.backlogOf(kind).byAge[size_t(band)];
            series.values.push_back(count);
            totals[size_t(band)] += count;
        }
        chart.series.push_back(series);
    }
    setValueAxis(chart, *std::max_element(totals.begin(), totals.end()));
    return chart;
}

// A series takes the theme's text colour where its usual one would not stand out enough (a grey
// background).
Look LookOn(const QPalette& palette) {
    Look look;
    look.background = palette.color(QPalette::Base);
    look.text = palette.color(QPalette::Text);
    look.grid = palette.color(QPalette::Mid);
    const bool dark = look.background.lightnessF() < 0.5;
    for (size_t index = 0; index < Patterns.size(); ++index) {
        const QColor colour = QColor::fromRgb((dark ? OnDark : OnLight)[index]);
        look.series.append(QBrush(
            ContrastRatio(colour, look.background) >= LeastContrast ? colour : look.text, Patterns[index]));
    }
    return look;
}

QFont LabelFont() {
    QFont font;
    font.setPointSizeF(font.pointSizeF() * 0.8);
    return font;
}

Geometry GeometryOf(const Chart& chart, const QRectF& area) {
    const QFontMetricsF metrics(LabelFont());
    double widest = metrics.horizontalAdvance(valueText(chart.top));
    const double labels = metrics.height();
    Geometry at;
    const double top = area.top() + Margin + QFontMetricsF(QFont()).height() + Gap;
    double bottom = area.bottom() - Margin - Gap - labels;
    if (!chart.axisTitle.isEmpty())
        bottom -= labels;
    if (chart.legend)
        bottom -= labels + Gap;
    widest = std::max(widest, metrics.horizontalAdvance(valueText(0)));
    const double left = area.left() + Margin + widest + Gap;
    const double right = area.right() - Margin - Gap;
    at.plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
    at.from = chart.from;
    at.to = chart.to > chart.from ? chart.to : chart.from + 1;
    at.top = chart.top > 0 ? chart.top : 1;
    return at;
}

void Draw(QPainter& painter, const QRectF& area, const Chart& chart, const QPalette& palette) {
    const Look look = LookOn(palette);
    const Geometry at = GeometryOf(chart, area);
    painter.save();
    painter.fillRect(area, look.background);
    painter.setPen(look.text);
    painter.setFont(QFont());
    painter.drawText(QRectF(area.left() + Margin, area.top() + Margin, area.width() - 2 * Margin,
                            QFontMetricsF(QFont()).height()),
                     Qt::AlignCenter, chart.title);
    painter.setFont(LabelFont());
    drawValueAxis(painter, at, chart, look, area);
    drawSeries(painter, at, chart, look);
    drawHorizontalAxis(painter, at, chart, look, area);
    if (chart.legend)
        drawLegend(painter, chart, look, area);
    painter.restore();
}

QString Description(const Chart& chart) {
    QStringList said;
    for (const Chart::Series& series : chart.series) {
        QStringList values;
        for (size_t at = 0; at < series.values.size(); ++at) {
            const QString name =
                qsizetype(at) < chart.names.size() ? chart.names[qsizetype(at)] : QString::number(at + 1);
            values << name + u' ' + valueText(series.values[at]);
        }
        // A line's one series is the chart's title.
        said << (chart.kind == Chart::Kind::Line ? QString() : series.name + QStringLiteral(": ")) +
                    values.join(QStringLiteral(", "));
    }
    return said.join(QStringLiteral(". ")) + u'.';
}

QImage Picture(const Chart& chart, const QSize& pixels) {
    constexpr qreal Enlarged = 2.5;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Paper's colours, whatever the screen's theme.
    QPalette paper;
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::Mid, QColor(0xc0, 0xc0, 0xc0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(Enlarged, Enlarged);
    Draw(painter, QRectF(0, 0, pixels.width() / Enlarged, pixels.height() / Enlarged), chart, paper);
    return image;
}

ScoreCharts Pictures(const DispatchScore& score, const QSize& pixels) {
    return {Picture(DeliveryDays(score), pixels), Picture(WeightPerDay(score), pixels),
            Picture(BacklogByAge(score), pixels)};
}

} // namespace despachos::ScoreChart
