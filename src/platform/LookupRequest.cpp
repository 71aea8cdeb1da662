#include "platform/LookupRequest.h"

namespace despachos {

// Gives the one process-wide lookup request.
LookupRequest& lookupRequest() {
    static LookupRequest request;
    return request;
}

} // namespace despachos
