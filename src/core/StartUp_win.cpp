#include "core/StartUp.h"

namespace despachos {

void PinLocalTimeZone() {}

} // namespace despachos
