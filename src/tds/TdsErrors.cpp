/*
 * Turns the database's errors into SQL Server's error numbers, states, severities and texts, as a
 * client expects them. Where the kind alone is not enough, details come from the database's
 * message: the position of a syntax error, an overflow, a duplicate key's table. Kinds with no
 * counterpart keep the database's text under the refusal number.
 */
#include "tds/TdsErrors.h"

#include "tds/TdsMemory.h"

#include <cctype>
#include <charconv>

namespace tds {

namespace {

// The word of `command` at the character `position` (1-based) names, for "Incorrect syntax near".
std::string wordAt(std::string_view command, std::size_t position) {
    // The loop counts characters by UTF-8 lead bytes, skipping continuation bytes. For "SELECT
    // FROM" and position 8 it stops at byte 7, and the word taken is "FROM". Position 0 or 1 gives
    // the first word, and a position past the end gives an empty word.
    std::size_t at = 0;
    for (std::size_t character = 1; at < command.size() && character < position; ++at)
        if ((static_cast<unsigned char>(command[at]) & 0xC0) != 0x80)
            ++character;
    while (at < command.size() && std::isspace(static_cast<unsigned char>(command[at])))
        ++at;
    std::size_t end = at;
    // The word ends at whitespace or after 30 bytes, whichever comes first.
    while (end < command.size() && !std::isspace(static_cast<unsigned char>(command[end])) && end - at < 30)
        ++end;
    return std::string(command.substr(at, end - at));
}

} // namespace

ServerError serverError(const suitedb::Error& failure, std::string_view command,
                        const std::string& procedure) {
    const std::string what = failure.what();
    switch (failure.kind()) {
    case suitedb::Error::Kind::UnknownProcedure:
        return {2812, 16, 62, "Could not find stored procedure '" + procedure + "'."};
    case suitedb::Error::Kind::Syntax: {
        std::size_t position = 0;
        // The position is the first number in the database's message, or 0 when there is none; an
        // empty word gives the "end of the command" text.
        const std::size_t digits = what.find_first_of("0123456789");
        if (digits != std::string::npos)
            std::from_chars(what.data() + digits, what.data() + what.size(), position);
        const std::string near = wordAt(command, position);
        return {102, 15, 1,
                near.empty() ? std::string("Incorrect syntax near the end of the command.")
                             : "Incorrect syntax near '" + near + "'."};
    }
    case suitedb::Error::Kind::Conversion: {
        // A message containing "desbordamiento" is answered as an int overflow (8115); any other
        // conversion failure is 8114.
        if (what.find("desbordamiento") != std::string::npos)
            return {8115, 16, 2, "Arithmetic overflow error converting expression to data type int."};
        return {8114, 16, 5,
                "Error converting data type varchar to " +
                    (failure.type().empty() ? "numeric" : failure.type()) + "."};
    }
    case suitedb::Error::Kind::DuplicateKey: {
        // "...: UNIQUE constraint failed: Table.Column"
        std::string table = "dbo";
        // Example: "UNIQUE constraint failed: Orders.Id" gives the table Orders; with no ": " the
        // name stays dbo.
        const std::size_t failed = what.rfind(": ");
        if (failed != std::string::npos)
            table = what.substr(failed + 2, what.find('.', failed) - failed - 2);
        return {2627, 14, 1,
                "Violation of PRIMARY KEY constraint 'PK_" + table +
                    "'. Cannot insert duplicate key in object 'dbo." + table + "'."};
    }
    case suitedb::Error::Kind::LockTimeout:
        return {1222, 16, 56, "Lock request time out period exceeded."};
    case suitedb::Error::Kind::OutOfMemory:
        return {NoMemoryNumber, 17, 1, std::string(NoMemoryText)};
    case suitedb::Error::Kind::Cancelled:
    // Cancelled and Refusal have no error number of their own and are answered as a refusal
    // carrying the database's text.
    case suitedb::Error::Kind::Refusal:
        break;
    }
    return {RefusalNumber, RefusalSeverity, 1, what};
}

} // namespace tds
