#pragma once

namespace suitedb {

class ProcedureRegistry;

// One registration function per procedure family, each in its own Proc<Family>.cpp.
void registerUsuarios(ProcedureRegistry& registry);  // nuvGetUsuarios, nuvSetUsuarios, nuvPermisos
void registerMenu(ProcedureRegistry& registry);      // nuvGetMenu, nuvSetMenu
void registerDespachos(ProcedureRegistry& registry); // nuvGetDespachos, nuvSetDespachos
// nuvGetDespachosCD, nuvSetDespachosCD, nuvGetDespachosMotivosR, nuvSetDespachosMotivosR
void registerDespachosCD(ProcedureRegistry& registry);
// nuvGetPilotos, nuvSetPilotos, nuvGetVehiculos, nuvSetVehiculos, nuvGetRutas, nuvSetRutas
void registerCatalogos(ProcedureRegistry& registry);
void registerFacturas(ProcedureRegistry& registry);     // nuvGetFacturas
void registerDespachosBee(ProcedureRegistry& registry); // nuvGetDespachosBee, nuvSetDespachosBee

// Registers every family above.
void registerProcedures(ProcedureRegistry& registry);

} // namespace suitedb
