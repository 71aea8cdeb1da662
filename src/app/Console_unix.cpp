#include "app/Console.h"

namespace despachos {

void ReachStartingConsole() {}

} // namespace despachos
