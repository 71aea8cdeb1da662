/*
 * Points TZ at /etc/localtime only when TZ is unset or empty and that file exists.
 */
#include "core/StartUp.h"

#include <QFile>

namespace despachos {

void PinLocalTimeZone() {
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace despachos
