/*
 * Builds a procedure's option table when it is registered and looks options and parameters up when
 * it is called. option and withoutOption both pass the required names through checkDeclared, so a
 * registration mistake raises Error while the procedures are being registered, not on the first
 * call. parameter and findOption scan their lists in order and compare names with
 * CommandParser::sameName.
 */
#include "suitedb/Procedure.h"

#include "suitedb/CommandParser.h"

namespace suitedb {

namespace {

// Option codes compare as the server compares texts: without regard to case or trailing blanks.
std::string_view trimRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

Procedure::Procedure(std::string name, std::vector<ParamSpec> parameters)
    : m_name(std::move(name)), m_parameters(std::move(parameters)) {}

Procedure& Procedure::option(std::string code, std::vector<std::string> required, Handler handler) {
    // Uses the same comparison as a call, so 'a' and 'A ' count as one code and the second
    // registration raises.
    if (findOption(code) != nullptr) {
        throw Error("Error interno: la opción '" + code + "' del procedimiento " + m_name +
                    " se registró dos veces.");
    }
    checkDeclared(required);
    m_options.push_back({std::move(code), std::move(required), std::move(handler)});
    return *this;
}

Procedure& Procedure::withoutOption(std::vector<std::string> required, Handler handler) {
    checkDeclared(required);
    // A second call silently replaces the earlier default handler, unlike option, which raises on
    // a duplicate.
    m_default = {std::string(), std::move(required), std::move(handler)};
    m_hasDefault = true;
    return *this;
}

void Procedure::checkDeclared(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
        if (parameter(name) == nullptr) {
            throw Error("Error interno: el procedimiento " + m_name + " exige el parámetro '@" + name +
                        "' sin declararlo.");
        }
    }
}

const ParamSpec* Procedure::parameter(std::string_view name) const {
    for (const ParamSpec& spec : m_parameters) {
        if (CommandParser::sameName(spec.name, name)) {
            return &spec;
        }
    }
    return nullptr;
}

const Procedure::Option* Procedure::findOption(std::string_view code) const {
    for (const Option& option : m_options) {
        // Only trailing blanks are dropped, so ' 1' with a leading blank is a different code from
        // '1'.
        if (CommandParser::sameName(trimRight(option.code), trimRight(code))) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace suitedb
