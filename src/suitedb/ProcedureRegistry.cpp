/*
 * Keeps the suite's procedures in a deque and finds them by name through CommandParser::sameName.
 * add refuses a name already present, and standard builds one registry on its first call through
 * registerProcedures, then returns that same instance.
 */
#include "suitedb/ProcedureRegistry.h"

#include "suitedb/CommandParser.h"
#include "suitedb/Procedures.h"

namespace suitedb {

Procedure& ProcedureRegistry::add(std::string name, std::vector<ParamSpec> parameters) {
    if (find(name) != nullptr) {
        throw Error("Error interno: el procedimiento " + name + " se registró dos veces.");
    }
    return m_procedures.emplace_back(std::move(name), std::move(parameters));
}

// A linear scan that returns the first match; add refuses duplicates under this same comparison,
// so at most one procedure can match.
const Procedure* ProcedureRegistry::find(std::string_view name) const {
    for (const Procedure& procedure : m_procedures) {
        if (CommandParser::sameName(procedure.name(), name)) {
            return &procedure;
        }
    }
    return nullptr;
}

const ProcedureRegistry& ProcedureRegistry::standard() {
    static const ProcedureRegistry registry = [] {
        ProcedureRegistry all;
        registerProcedures(all);
        return all;
    }();
    return registry;
}

} // namespace suitedb
