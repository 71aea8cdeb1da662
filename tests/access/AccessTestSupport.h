#pragma once

// The access tests run on the window fixture: demo database, scripted seam, recording gateway.

#include "WindowTestSupport.h"

namespace despachos::test {

using AccessTest = WindowTest;

} // namespace despachos::test
