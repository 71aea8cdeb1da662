#pragma once

// The Tag every control and window carries: free text where a window keeps a value that belongs
// with the control (the id of the name shown in a text box or drop-down list, a parameter handed
// to a window before it is shown).

#include <QString>

class QObject;

namespace despachos {

QString Tag(const QObject* object);
void SetTag(QObject* object, const QString& tag);
// The Tag read with ToNumber; an empty Tag counts as 0.
double TagNumber(const QObject* object);

} // namespace despachos
