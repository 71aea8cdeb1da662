#include "widgets/Tag.h"

#include "core/Routines.h"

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

double TagNumber(const QObject* object) {
    return ToNumber(QVariant(Tag(object)));
}

} // namespace despachos
