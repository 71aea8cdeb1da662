#include "platform/FilterTarget.h"

namespace despachos {

// Gives the one process-wide filter target.
FilterTarget& filterTarget() {
    static FilterTarget target;
    return target;
}

} // namespace despachos
