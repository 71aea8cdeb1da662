#pragma once

// The calls of nuvGetDespachosMotivosR and nuvSetDespachosMotivosR, the return reasons, composed
// once. The option code of each call is noted beside it.

#include <QString>

namespace despachos::MotivosRetornoCalls {

// '03': the active reasons an invoice can come back for (IdMotivoRetorno, MotivoRetorno).
QString ActiveReasons();

} // namespace despachos::MotivosRetornoCalls
