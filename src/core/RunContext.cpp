/*
 * Gives every caller the one RunContext, created on first use.
 */
#include "core/RunContext.h"

namespace despachos {

RunContext& runContext() {
    static RunContext context;
    return context;
}

} // namespace despachos
