#pragma once

namespace suitedb {

class ProcedureRegistry;

// One registration function per procedure family, each in its own Proc<Family>.cpp.
void registerUsuarios(ProcedureRegistry& registry); // nuvGetUsuarios, nuvSetUsuarios, nuvPermisos
void registerMenu(ProcedureRegistry& registry);     // nuvGetMenu, nuvSetMenu

// Registers every family above.
void registerProcedures(ProcedureRegistry& registry);

} // namespace suitedb
