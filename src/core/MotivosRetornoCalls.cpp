#include "core/MotivosRetornoCalls.h"

namespace despachos::MotivosRetornoCalls {

QString ActiveReasons() {
    return QStringLiteral("Exec nuvGetDespachosMotivosR @Opcion='03'");
}

} // namespace despachos::MotivosRetornoCalls
