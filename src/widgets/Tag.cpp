#include "widgets/Tag.h"

#include "core/Sql.h"

#include <QObject>
#include <QVariant>

namespace despachos {

namespace {
// A dynamic property, so findChild() users and support tools can read it as property("Tag").
constexpr const char* TagProperty = "Tag";
} // namespace

QString Tag(const QObject* object) {
    return object ? object->property(TagProperty).toString() : QString();
}

void SetTag(QObject* object, const QString& tag) {
    if (object)
        object->setProperty(TagProperty, tag);
}

void SetTagId(QObject* object, std::optional<qint64> id) {
    if (object)
        object->setProperty(TagProperty, id ? QVariant(*id) : QVariant(QString()));
}

qint64 TagId(const QObject* object) {
    return object ? IntegerValue(object->property(TagProperty)).value_or(0) : 0;
}

} // namespace despachos
