#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace suitedb {

// One "@Name = value" of a procedure call.
struct Argument {
    enum class Kind { Text, Number, Null };

    std::string name; // without the '@', as written
    Kind kind = Kind::Null;
    std::string value;        // the text with its '' undone, or the number as written
    std::size_t position = 0; // 1-based character position of the '@' in the command text
};

// A procedure call as written: "[Exec] name @A = 'x', @B = 12, @C = NULL".
struct ParsedCall {
    std::string procedure;
    std::vector<Argument> arguments;
};

// Reads procedure-call command texts. Knows nothing of the procedures themselves.
class CommandParser {
public:
    // Raises Error "Error de sintaxis en la posición N: ..." for malformed text, and for a
    // parameter given twice.
    static ParsedCall parse(std::string_view text);

    // True when text starts with SELECT, UPDATE, INSERT or DELETE (any case): a plain statement.
    static bool isPlainStatement(std::string_view text);

    // Case-insensitive comparison of ASCII names.
    static bool sameName(std::string_view a, std::string_view b);
};

} // namespace suitedb
