#include "net/StopGroup.h"

#include <QLocale>
#include <cmath>
#include <nlohmann/json.hpp>

namespace despachos {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Whole numbers as integers, so that a factor of 12 is written 12 and not 12.0.
Json number(double value) {
    if (!std::isfinite(value))
        return 0;
    if (value == std::trunc(value) && std::fabs(value) < 9e15)
        return static_cast<std::int64_t>(value);
    return value;
}

Json item(const PlannerItem& article) {
    Json capacities = Json::array();
    if (article.capacity)
        capacities.push_back(number(*article.capacity));
    Json object = Json::object();
    object["code"] = utf8(article.code);
    object["description"] = utf8(article.description);
    object["quantity"] = number(article.quantity);
    object["cost"] = 0;
    object["capacities"] = std::move(capacities);
    return object;
}

Json stop(const PlannerStop& source) {
    Json object = Json::object();
    object["identifier"] = utf8(source.identifier);
    object["latitude"] = number(source.latitude);
    object["longitude"] = number(source.longitude);
    object["address"] = utf8(source.address);
    object["min_dispatch_date"] = utf8(source.minDispatchDate);
    object["max_dispatch_date"] = utf8(source.maxDispatchDate);
    object["window_one_start"] = utf8(source.windowOneStart);
    object["window_one_end"] = utf8(source.windowOneEnd);
    object["window_two_start"] = utf8(QString::fromUtf16(WindowTwoStart));
    object["window_two_end"] = utf8(QString::fromUtf16(WindowTwoEnd));
    object["service_time"] = source.serviceTime;
    object["priority"] = source.priority;
    object["dispatch_center"] = utf8(source.dispatchCenter);
    Json items = Json::array();
    for (const PlannerItem& article : source.items)
        items.push_back(item(article));
    object["items"] = std::move(items);
    Json contact = Json::object();
    contact["name"] = utf8(source.contact.name);
    contact["identification"] = utf8(source.contact.identification);
    contact["phone"] = utf8(source.contact.phone);
    contact["email"] = utf8(source.contact.email);
    object["contact"] = std::move(contact);
    return object;
}

// The whole number an id text begins with, read exactly (a double holds whole numbers only up to
// 2^53): commas and blanks dropped, an optional sign, the digits up to the first other character.
// 0 when there are no digits or the number is past 64 bits.
qint64 leadingWholeNumber(const QString& text) {
    QString number;
    for (const QChar c : text) {
        if (c == u',' || c == u' ' || c == u'\t' || c == u'\n')
            continue;
        const bool sign = number.isEmpty() && (c == u'-' || c == u'+');
        if (!sign && (c < u'0' || c > u'9'))
            break;
        number += c;
    }
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

QByteArray RenderStopGroup(const StopGroup& group) {
    Json root = Json::object();
    root["name"] = utf8(group.name);
    Json stops = Json::array();
    for (const PlannerStop& source : group.stops)
        stops.push_back(stop(source));
    root["stops"] = std::move(stops);
    // Text that is not valid UTF-8 cannot come from a QString; replace, never throw.
    const std::string text = root.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

qint64 PlannerIdOf(const QByteArray& replyBody) {
    const Json reply = Json::parse(replyBody.constBegin(), replyBody.constEnd(), nullptr, false);
    if (!reply.is_object())
        return 0;
    const auto id = reply.find("id");
    if (id == reply.end())
        return 0;
    QString text;
    if (id->is_string())
        text = QString::fromStdString(id->get<std::string>());
    else if (id->is_number_integer() || id->is_number_unsigned())
        text = QString::fromStdString(id->dump());
    else if (id->is_number_float())
        text = QString::number(id->get<double>(), 'f', QLocale::FloatingPointShortest);
    return leadingWholeNumber(text);
}

} // namespace despachos
