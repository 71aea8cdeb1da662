#pragma once

#include "suitedb/Procedure.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace suitedb {

// The stored procedures a suite database answers, by name (matched without regard to case).
class ProcedureRegistry {
public:
    // Declares a procedure and the parameters it accepts; add its options on the result:
    //   registry.add("nuvSetMenu", {{"IdUsuario"}, {"IdTabla", ParamType::Integer}})
    //       .option("A", {"IdUsuario", "IdTabla"}, addFavourite)
    //       .option("B", {"IdTabla"}, removeFavourite);
    Procedure& add(std::string name, std::vector<ParamSpec> parameters);

    const Procedure* find(std::string_view name) const;

    // Every procedure of the suite, registered once on first use.
    static const ProcedureRegistry& standard();

private:
    std::deque<Procedure> m_procedures; // a deque keeps the references add() hands out valid
};

} // namespace suitedb
