#pragma once

#include "suitedb/CommandParser.h"
#include "suitedb/DateText.h"
#include "suitedb/Procedure.h"
#include "suitedb/SuiteDb.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suitedb {

class Connection;
class ProcedureRegistry;

// One call of a procedure option, checked against the procedure's declaration, as its handler
// sees it: typed parameter accessors and the connection to run bound SQL on.
//
// Accessors take the parameter name without '@' in any case. The one-argument forms require the
// parameter (missing or NULL -> Error naming it); the forms with a fallback return the fallback
// when the parameter is missing or NULL.
class ProcedureCall {
public:
    // Resolves the procedure and its option and checks every argument: unknown procedure,
    // option or parameter, a missing required parameter, a number or date that does not read
    // as one -> Error. Nothing runs yet.
    ProcedureCall(const ProcedureRegistry& registry, ParsedCall call, Connection& connection);

    // Runs the option's handler (the caller owns the transaction). With a sink given, a handler
    // that answers with rows() hands its rows there as they are read (streamed() then says so,
    // and the Result returned is empty); any other answer is returned whole.
    Result run(RowSink* sink = nullptr);
    bool streamed() const { return m_streamed; }

    const std::string& procedureName() const { return m_procedure->name(); }
    const std::string& option() const { return m_option->code; }

    bool has(std::string_view name) const;    // given, even as NULL
    bool isNull(std::string_view name) const; // missing, NULL, or an empty date

    std::string text(std::string_view name) const;
    std::string text(std::string_view name, std::string_view fallback) const;
    std::int64_t integer(std::string_view name) const;
    std::int64_t integer(std::string_view name, std::int64_t fallback) const;
    double decimal(std::string_view name) const;
    double decimal(std::string_view name, double fallback) const;
    // Dates come as "dd-MMM-yyyy" (English months); read as "YYYY-MM-DD". An empty text
    // counts as no date.
    std::string date(std::string_view name) const;
    std::optional<std::string> optionalDate(std::string_view name) const;
    // The parameter as its declared type gives it (monostate when missing or NULL); ready to bind.
    Value value(std::string_view name) const;

    // Bound SQL on the call's connection (see Connection).
    Result query(std::string_view sql, const std::vector<Value>& binds = {});
    // The call's answer, for a handler to return as its last step: a result that can be large
    // goes to the caller's sink row by row instead of being held whole.
    Result rows(std::string_view sql, const std::vector<Value>& binds = {});
    std::int64_t run(std::string_view sql, const std::vector<Value>& binds = {});
    Value scalar(std::string_view sql, const std::vector<Value>& binds = {});
    std::int64_t lastInsertId() const;
    // GETDATE(): local time "YYYY-MM-DD HH:MM:SS.mmm".
    static std::string now();

    Connection& connection() { return m_connection; }
    // The session's language, for date texts a handler reads itself.
    Language language() const;

private:
    struct Bound {
        const ParamSpec* spec;
        Argument argument;
        Value typed;
    };

    const Bound* find(std::string_view name) const;
    const Bound& require(std::string_view name) const;
    [[noreturn]] void missing(std::string_view name) const;

    const Procedure* m_procedure = nullptr;
    const Procedure::Option* m_option = nullptr;
    std::vector<Bound> m_arguments;
    Connection& m_connection;
    RowSink* m_sink = nullptr;
    bool m_streamed = false;
};

// A result set of one row, the usual answer of a procedure that reports a status.
Result singleRow(std::vector<std::string> columns, std::vector<Value> values);

} // namespace suitedb
