#include "core/RegionalSettings.h"

namespace despachos {

// No system store of regional values here: the program keeps them in its own file.
RegionalSettingsStore& systemRegionalSettings() {
    static IniRegionalSettings store;
    return store;
}

} // namespace despachos
