#pragma once

#include "suitedb/SuiteDb.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace suitedb {

class ProcedureCall;

// The work of one procedure option: reads its parameters from the call, runs bound SQL on the
// call's connection and returns its result set (an empty Result when it returns none). It runs
// inside the command's transaction; raising Error undoes everything it wrote.
using Handler = std::function<Result(ProcedureCall&)>;

// How a parameter's value is checked before any option runs (a number that is no number is
// refused with an Error naming the parameter) and how the typed accessors read it.
enum class ParamType { Text, Integer, Decimal, Date };

struct ParamSpec {
    std::string name; // without '@'; matched without regard to case
    ParamType type = ParamType::Text;
};

// One stored procedure: the parameters it accepts and its options. The option parameter
// (@Opcion in any case) is accepted by every procedure that has options.
class Procedure {
public:
    Procedure(std::string name, std::vector<ParamSpec> parameters);

    // Adds option code ('A', '01', '1' ...; matched without regard to case, a bare number 1 and
    // the text '1' alike). required: declared parameters the option cannot do without. A code
    // registered twice or an undeclared required parameter raises Error at once.
    Procedure& option(std::string code, std::vector<std::string> required, Handler handler);
    // The handler of calls without @Opcion (procedures that have no options, like nuvPermisos).
    Procedure& withoutOption(std::vector<std::string> required, Handler handler);

    struct Option {
        std::string code;
        std::vector<std::string> required;
        Handler handler;
    };

    const std::string& name() const { return m_name; }
    const std::vector<ParamSpec>& parameters() const { return m_parameters; }
    const ParamSpec* parameter(std::string_view name) const;
    // nullptr when the procedure has no such option.
    const Option* findOption(std::string_view code) const;
    const Option* defaultOption() const { return m_hasDefault ? &m_default : nullptr; }
    bool hasOptions() const { return !m_options.empty(); }

private:
    void checkDeclared(const std::vector<std::string>& names) const;

    std::string m_name;
    std::vector<ParamSpec> m_parameters;
    std::vector<Option> m_options;
    Option m_default;
    bool m_hasDefault = false;
};

} // namespace suitedb
