#include "suitedb/Procedures.h"

#include "suitedb/ProcedureRegistry.h"

namespace suitedb {

void registerProcedures(ProcedureRegistry& registry) {
    registerUsuarios(registry);
    registerMenu(registry);
}

} // namespace suitedb
