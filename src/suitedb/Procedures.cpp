/*
 * Fills a registry by calling each family's registration function in turn; add refuses any name
 * registered twice, even across families.
 */
#include "suitedb/Procedures.h"

#include "suitedb/ProcedureRegistry.h"

namespace suitedb {

void registerProcedures(ProcedureRegistry& registry) {
    registerUsuarios(registry);
    registerMenu(registry);
    registerDespachos(registry);
    registerDespachosCD(registry);
    registerCatalogos(registry);
    registerFacturas(registry);
    registerDespachosBee(registry);
}

} // namespace suitedb
