/*
 * Ignoring SIGXFSZ makes an over-limit write fail with EFBIG.
 */
#include "app/FileSizeLimit.h"

#include <csignal>

namespace despachos {

void TreatFileSizeLimitAsWriteError() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace despachos
