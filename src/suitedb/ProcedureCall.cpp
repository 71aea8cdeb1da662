/*
 * Binds one parsed call to its registered procedure and gives the option's handler typed access to
 * the arguments and to the connection. The constructor does every check up front: it finds the
 * procedure, converts each argument to its declared type, picks the option from @Opcion or falls
 * back to the default handler, and confirms each required parameter was passed. Any such Error is
 * therefore raised before a handler runs. run then calls the handler once. The accessors read the
 * bound arguments, while query, rows, run and scalar hand SQL to the connection, and rows streams
 * to a sink when one was given.
 */
#include "suitedb/ProcedureCall.h"

#include "suitedb/Connection.h"
#include "suitedb/DateText.h"
#include "suitedb/ProcedureRegistry.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace suitedb {

namespace {

bool isOptionName(std::string_view name) {
    return CommandParser::sameName(name, "Opcion");
}

// Strips spaces and tabs at both ends, unlike trimRight in Procedure.cpp, which strips only
// trailing spaces.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Fixed notation only, so '1e3' is refused. The '+' is dropped because from_chars does not take
// it. The whole text must be consumed ('12abc' fails), and infinities and NaN are refused by the
// isfinite check.
std::optional<double> readDouble(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

enum class IntegerReading { Ok, NotANumber, NotWhole, TooLarge };

// Tries an exact integer parse first and falls back to readDouble otherwise. '  +42 ' trims to
// '42' and gives Ok 42; '5.0' stops at the '.', then reads as 5.0 and gives 5; '5.5' gives
// NotWhole. Empty text gives NotANumber. A value beyond int64 fails the first parse and ends as
// TooLarge.
IntegerReading readInteger(std::string_view text, std::int64_t& value) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
        return IntegerReading::Ok;
    }
    const auto real = readDouble(text);
    if (!real) {
        return IntegerReading::NotANumber;
    }
    if (std::trunc(*real) != *real) {
        return IntegerReading::NotWhole;
    }
    // Keeps the cast below inside the int64 range, where the conversion is defined.
    if (std::fabs(*real) > 9.2e18) {
        return IntegerReading::TooLarge;
    }
    value = static_cast<std::int64_t>(*real);
    return IntegerReading::Ok;
}

std::string shown(const Argument& argument) {
    return "'" + argument.value + "'";
}

// A NULL argument becomes monostate for every type before any check. Each refusal is an Error of
// Kind::Conversion that carries the server type name ('int', 'numeric', 'datetime').
Value typedValue(const ParamSpec& spec, const Argument& argument, const std::string& procedure,
                 Language language) {
    if (argument.kind == Argument::Kind::Null) {
        return std::monostate{};
    }
    const std::string where = " del parámetro '@" + argument.name + "' del procedimiento " + procedure;
    switch (spec.type) {
    case ParamType::Text:
        return argument.value;
    case ParamType::Integer: {
        std::int64_t value = 0;
        IntegerReading reading = readInteger(argument.value, value);
        // The server's parameters are int: a wider value overflows there, so it does here.
        if (reading == IntegerReading::Ok && (value < INT32_MIN || value > INT32_MAX)) {
            reading = IntegerReading::TooLarge;
        }
        // For example, '3000000000' reads Ok but exceeds INT32_MAX, so it is reported as an
        // overflow. NotANumber breaks out to the shared message below, so every path returns or
        // throws.
        switch (reading) {
        case IntegerReading::Ok:
            return value;
        case IntegerReading::TooLarge:
            throw Error("Error de desbordamiento aritmético al convertir el valor " + shown(argument) +
                            where + " al tipo de datos int.",
                        Error::Kind::Conversion, "int");
        case IntegerReading::NotWhole:
            throw Error("El valor " + shown(argument) + where + " no es un número entero",
                        Error::Kind::Conversion, "int");
        case IntegerReading::NotANumber:
            break;
        }
        throw Error("El valor " + shown(argument) + where + " no es un número", Error::Kind::Conversion,
                    "int");
    }
    case ParamType::Decimal:
        if (const auto value = readDouble(argument.value)) {
            return *value;
        }
        throw Error("El valor " + shown(argument) + where + " no es un número", Error::Kind::Conversion,
                    "numeric");
    case ParamType::Date:
        // Blank text counts as NULL instead of failing. Any non-NULL argument that is not text,
        // such as a bare number, falls through to the Error.
        if (argument.kind == Argument::Kind::Text && trim(argument.value).empty()) {
            return std::monostate{};
        }
        if (argument.kind == Argument::Kind::Text) {
            // The text is read according to the connection's language.
            if (const auto date = DateText::parseDate(argument.value, language)) {
                return *date;
            }
        }
        throw Error("El valor " + shown(argument) + where + " no es una fecha válida (dd-MMM-yyyy)",
                    Error::Kind::Conversion, "datetime");
    }
    // Reached only if spec.type holds a value outside the enum.
    return std::monostate{};
}

} // namespace

// call is taken by value, and its arguments are moved into m_arguments.
ProcedureCall::ProcedureCall(const ProcedureRegistry& registry, ParsedCall call, Connection& connection)
    : m_connection(connection) {
    m_procedure = registry.find(call.procedure);
    if (m_procedure == nullptr) {
        throw Error("No se encontró el procedimiento almacenado '" + call.procedure + "'.",
                    Error::Kind::UnknownProcedure);
    }
    const Argument* optionArgument = nullptr;
    for (Argument& argument : call.arguments) {
        // When the procedure has options, @Opcion is set aside, and a repeated one keeps the last.
        // A procedure without options treats it as an ordinary name, which must then be declared
        // or the call raises.
        if (isOptionName(argument.name) && m_procedure->hasOptions()) {
            optionArgument = &argument;
            continue;
        }
        const ParamSpec* spec = m_procedure->parameter(argument.name);
        if (spec == nullptr) {
            throw Error("'@" + argument.name + "' no es un parámetro del procedimiento " +
                        m_procedure->name() + ".");
        }
        // Conversion errors surface here, before the option is resolved, so a malformed number
        // fails even when the option code is also unknown.
        Value typed = typedValue(*spec, argument, m_procedure->name(), connection.language());
        m_arguments.push_back({spec, std::move(argument), std::move(typed)});
    }
    // A NULL @Opcion counts as absent and uses the default handler. Because missing throws,
    // m_option is never null past this block.
    if (optionArgument != nullptr && optionArgument->kind != Argument::Kind::Null) {
        m_option = m_procedure->findOption(optionArgument->value);
        if (m_option == nullptr) {
            throw Error("La opción '" + optionArgument->value + "' no existe en el procedimiento " +
                        m_procedure->name() + ".");
        }
    } else {
        m_option = m_procedure->defaultOption();
        if (m_option == nullptr) {
            missing("Opcion");
        }
    }
    // This checks presence only: a required parameter passed as NULL passes here and is refused
    // later by require.
    for (const std::string& name : m_option->required) {
        if (find(name) == nullptr) {
            missing(name);
        }
    }
}

Language ProcedureCall::language() const {
    return m_connection.language();
}

// Clearing m_streamed lets each run stream one result set.
Result ProcedureCall::run(RowSink* sink) {
    m_sink = sink;
    m_streamed = false;
    return m_option->handler(*this);
}

void ProcedureCall::missing(std::string_view name) const {
    throw Error("El procedimiento " + m_procedure->name() + " esperaba el parámetro '@" + std::string(name) +
                "', que no se ha proporcionado.");
}

// Matches by the name as passed and takes the first match, so a parameter passed twice yields its
// first value.
const ProcedureCall::Bound* ProcedureCall::find(std::string_view name) const {
    for (const Bound& bound : m_arguments) {
        if (CommandParser::sameName(bound.argument.name, name)) {
            return &bound;
        }
    }
    if (m_procedure->parameter(name) == nullptr) {
        // A handler asking for a parameter its procedure never declared is a mistake in the
        // procedure itself; say so rather than quietly reading it as missing.
        throw Error("Error interno: el procedimiento " + m_procedure->name() + " no declara el parámetro '@" +
                    std::string(name) + "'.");
    }
    return nullptr;
}

// Returns only arguments that are present and not NULL; all typed accessors except date go through
// it.
const ProcedureCall::Bound& ProcedureCall::require(std::string_view name) const {
    const Bound* bound = find(name);
    if (bound == nullptr) {
        missing(name);
    }
    if (std::holds_alternative<std::monostate>(bound->typed)) {
        throw Error("El parámetro '@" + bound->argument.name + "' del procedimiento " + m_procedure->name() +
                    " no admite NULL.");
    }
    return *bound;
}

bool ProcedureCall::has(std::string_view name) const {
    return find(name) != nullptr;
}

bool ProcedureCall::isNull(std::string_view name) const {
    const Bound* bound = find(name);
    return bound == nullptr || std::holds_alternative<std::monostate>(bound->typed);
}

std::string ProcedureCall::text(std::string_view name) const {
    return require(name).argument.value;
}

// The fallback covers an absent or NULL argument only; an empty text is returned as is. This reads
// the raw text, so an integer parameter comes back as it was typed.
std::string ProcedureCall::text(std::string_view name, std::string_view fallback) const {
    const Bound* bound = find(name);
    if (bound == nullptr || bound->argument.kind == Argument::Kind::Null) {
        return std::string(fallback);
    }
    return bound->argument.value;
}

std::int64_t ProcedureCall::integer(std::string_view name) const {
    const Bound& bound = require(name);
    if (const auto* value = std::get_if<std::int64_t>(&bound.typed)) {
        return *value;
    }
    throw Error("Error interno: el parámetro '@" + bound.argument.name +
                "' no se declaró como número entero.");
}

// The fallback applies only when the argument is absent or NULL. Otherwise integer runs its own
// checks, including the one on the declared type.
std::int64_t ProcedureCall::integer(std::string_view name, std::int64_t fallback) const {
    return isNull(name) ? fallback : integer(name);
}

// An Integer parameter is widened to double, so decimal also works on parameters declared Integer.
double ProcedureCall::decimal(std::string_view name) const {
    const Bound& bound = require(name);
    if (const auto* value = std::get_if<double>(&bound.typed)) {
        return *value;
    }
    if (const auto* value = std::get_if<std::int64_t>(&bound.typed)) {
        return static_cast<double>(*value);
    }
    throw Error("Error interno: el parámetro '@" + bound.argument.name + "' no se declaró como número.");
}

double ProcedureCall::decimal(std::string_view name, double fallback) const {
    return isNull(name) ? fallback : decimal(name);
}

// Does not go through require, so a NULL or blank date gets its own 'requiere una fecha' message
// instead of the generic NULL one.
std::string ProcedureCall::date(std::string_view name) const {
    const Bound* bound = find(name);
    if (bound == nullptr) {
        missing(name);
    }
    if (bound->spec->type != ParamType::Date) {
        throw Error("Error interno: el parámetro '@" + bound->argument.name + "' no se declaró como fecha.");
    }
    if (const auto* value = std::get_if<std::string>(&bound->typed)) {
        return *value;
    }
    throw Error("El parámetro '@" + bound->argument.name + "' del procedimiento " + m_procedure->name() +
                " requiere una fecha.");
}

// Only an absent or NULL argument gives nullopt. Otherwise date applies its checks, so a parameter
// not declared as Date still raises.
std::optional<std::string> ProcedureCall::optionalDate(std::string_view name) const {
    const Bound* bound = find(name);
    if (bound == nullptr || std::holds_alternative<std::monostate>(bound->typed)) {
        return std::nullopt;
    }
    return date(name);
}

// An absent argument gives an empty Value, the same as a NULL one.
Value ProcedureCall::value(std::string_view name) const {
    const Bound* bound = find(name);
    return bound == nullptr ? Value{} : bound->typed;
}

Result ProcedureCall::query(std::string_view sql, const std::vector<Value>& binds) {
    return m_connection.query(sql, binds);
}

// Without a sink this behaves like query. With a sink, the rows go there and an empty Result is
// returned, and a second call in the same run raises, so a handler streams at most one result set.
Result ProcedureCall::rows(std::string_view sql, const std::vector<Value>& binds) {
    if (m_sink == nullptr) {
        return m_connection.query(sql, binds);
    }
    if (m_streamed) {
        throw Error("Error interno: el procedimiento " + m_procedure->name() + " devolvió dos resultados.");
    }
    m_connection.query(sql, binds, *m_sink);
    m_streamed = true;
    return {};
}

std::int64_t ProcedureCall::run(std::string_view sql, const std::vector<Value>& binds) {
    return m_connection.run(sql, binds);
}

Value ProcedureCall::scalar(std::string_view sql, const std::vector<Value>& binds) {
    return m_connection.scalar(sql, binds);
}

std::int64_t ProcedureCall::lastInsertId() const {
    return m_connection.lastInsertId();
}

std::string ProcedureCall::now() {
    return DateText::now();
}

// Builds the one-row answers, such as Error/Usuario or ERROR, that handlers return instead of
// querying.
Result singleRow(std::vector<std::string> columns, std::vector<Value> values) {
    Result result;
    result.columns = std::move(columns);
    result.rows.push_back(std::move(values));
    return result;
}

} // namespace suitedb
