// Command texts as the embedded database receives them: the procedure-call parser and the
// translation of plain statements. A text is either refused with a syntax message or read into
// a call that, written out again, reads back the same.

#include "FuzzCheck.h"
#include "suitedb/CommandParser.h"
#include "suitedb/SuiteDb.h"
#include "suitedb/TsqlTranslator.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace suitedb;

namespace {

std::string written(const ParsedCall& call) {
    std::string text = "Exec [" + call.procedure + "]";
    bool first = true;
    for (const Argument& argument : call.arguments) {
        text += first ? " @" : ", @";
        first = false;
        text += argument.name + "=";
        switch (argument.kind) {
        case Argument::Kind::Text:
            text.push_back('\'');
            for (const char c : argument.value) {
                text += c == '\'' ? std::string("''") : std::string(1, c);
            }
            text.push_back('\'');
            break;
        case Argument::Kind::Number:
            text += argument.value;
            break;
        case Argument::Kind::Null:
            text += "NULL";
            break;
        }
    }
    return text;
}

bool refusedAsSyntax(const std::string& message) {
    return message.starts_with("Error de sintaxis en la posición ") || message == "El comando está vacío";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CommandParser::isPlainStatement(text);
    try {
        TsqlTranslator::translate(text);
    } catch (const Error&) {
        // a conversion the server would refuse as well
    }
    ParsedCall call;
    try {
        call = CommandParser::parse(text);
    } catch (const Error& refusal) {
        fuzzRequire(refusedAsSyntax(refusal.what()), "a refused text gets a syntax message");
        return 0;
    }
    const ParsedCall again = CommandParser::parse(written(call));
    fuzzRequire(again.procedure == call.procedure, "the procedure name reads back");
    fuzzRequire(again.arguments.size() == call.arguments.size(), "every parameter reads back");
    for (std::size_t i = 0; i < call.arguments.size(); ++i) {
        fuzzRequire(again.arguments[i].name == call.arguments[i].name, "parameter names read back");
        fuzzRequire(again.arguments[i].kind == call.arguments[i].kind, "parameter kinds read back");
        fuzzRequire(again.arguments[i].value == call.arguments[i].value, "parameter values read back");
    }
    return 0;
}
