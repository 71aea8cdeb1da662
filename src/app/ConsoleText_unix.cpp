#include "app/ConsoleText.h"

namespace despachos {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

void WriteStandardStreamsUnchanged() {
    // Unix streams have no text mode: nothing to change.
}

} // namespace despachos
