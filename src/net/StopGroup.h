#pragma once

// The document the route planner receives for a load: one stop group, one stop per invoice, its
// members in the order the planner's API lists them. Values are already what is sent (numbers
// read, times and dates written); RenderStopGroup() writes the JSON text:
//
//     StopGroup group{.name = "PLAN DEL LUNES"};
//     group.stops.append(PlannerStop{.identifier = "FA-1001", .latitude = 14.634, ...});
//     const QByteArray body = RenderStopGroup(group);
//
// The members go through nlohmann::ordered_json, which keeps the order they were added in
// (QJsonObject sorts its keys). Numbers are written with a point whatever the locale; a whole
// number is written without decimals ("capacities": [12]).

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace despachos {

struct PlannerItem {
    QString code{};
    QString description{};
    double quantity = 0;
    // The article's capacity factor; none gives an empty `capacities` array.
    std::optional<double> capacity{};
};

struct PlannerContact {
    QString name{};
    QString identification{};
    QString phone{};
    QString email{};
};

struct PlannerStop {
    QString identifier{};
    double latitude = 0;
    double longitude = 0;
    QString address{};
    QString minDispatchDate{}; // "YYYY-MM-DD"
    QString maxDispatchDate{};
    QString windowOneStart{}; // "HH:MM:SS"
    QString windowOneEnd{};
    qint64 serviceTime = 0;
    qint64 priority = 0;
    QString dispatchCenter{};
    QList<PlannerItem> items{};
    PlannerContact contact{};
};

struct StopGroup {
    QString name{};
    QList<PlannerStop> stops{};
};

// The planner's second delivery window, the same for every stop.
inline constexpr char16_t WindowTwoStart[] = u"08:00:00";
inline constexpr char16_t WindowTwoEnd[] = u"17:00:00";

// The document as compact JSON text in UTF-8.
QByteArray RenderStopGroup(const StopGroup& group);

// The planner's id in a reply body: the member `id` of a JSON object, read as text and then as
// a whole number (commas dropped, the leading whole number read exactly, past 2^53 too). 0 for a
// body that is not a JSON object, an object without `id`, or an id that reads as no whole number
// of 64 bits.
qint64 PlannerIdOf(const QByteArray& replyBody);

} // namespace despachos
