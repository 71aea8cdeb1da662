#pragma once

// A write past the process's file-size limit (ulimit -f) fails with EFBIG, as a write to a full
// disk fails, instead of ending the program with SIGXFSZ: the program says so and keeps the old
// file whole, and the test server answers the session whose write failed and goes on serving
// the others. Called first thing in every program's main(). Windows has no such signal: there
// it does nothing.

namespace despachos {

void TreatFileSizeLimitAsWriteError();

} // namespace despachos
