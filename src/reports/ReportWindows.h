#pragma once

// Makes the windows of this folder that windows of folders above it open by name (the filter
// dialog and the route window, opened by the invoice assignment) known to registeredWindow().
// main() calls it once at start-up.

namespace despachos {

void RegisterReportWindows();

} // namespace despachos
