/*
 * Windows has no SIGXFSZ, so this does nothing.
 */
#include "app/FileSizeLimit.h"

namespace despachos {

void TreatFileSizeLimitAsWriteError() {}

} // namespace despachos
