/*
 * Turns a procedure-call text such as "Exec dbo.nuvX @A = 'x', @B = 12" into a ParsedCall that
 * holds the last part of the name and the arguments in written order. A Reader walks the text as a
 * byte cursor. parse drives it through the optional Exec, readProcedureName, and one "@name =
 * value" pair per comma, with readValue typing each value as text, number or NULL. Every syntax
 * error goes through Reader::fail, which turns the byte offset into a 1-based character position
 * for the message.
 */
#include "suitedb/CommandParser.h"

#include "suitedb/SuiteDb.h"

#include <algorithm>
#include <unordered_set>

namespace suitedb {

namespace {

// Only ASCII blanks count, whatever the locale, so a non-ASCII byte is never skipped as a space.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// The underscore counts as a letter, so a word may start with it but never with a digit, '#' or
// '$'.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c) || c == '#' || c == '$';
}

// Only ASCII letters change; other bytes, including those of UTF-8 sequences, are compared exactly
// by sameName.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    // Past the end it returns '\0', which matches none of the characters the parser tests for, so
    // many checks need no separate atEnd test.
    char peek(std::size_t ahead = 0) const {
        return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\0';
    }
    std::size_t offset() const { return m_at; }
    void advance(std::size_t count = 1) { m_at += count; }

    void skipSpaces() {
        while (!atEnd() && isSpace(peek())) {
            ++m_at;
        }
    }

    // Reads a word made of name characters; empty when none stands here.
    std::string_view word() {
        // When the current character is not a letter, the cursor stays put and the result is
        // empty, which callers take as "nothing here".
        const std::size_t start = m_at;
        if (!atEnd() && isLetter(peek())) {
            while (!atEnd() && isNameChar(peek())) {
                ++m_at;
            }
        }
        return m_text.substr(start, m_at - start);
    }

    // 1-based position in characters (UTF-8 continuation bytes do not count) of byte offset.
    // Counting goes on from the last position asked for, so that numbering every parameter of
    // a long text stays linear.
    std::size_t position(std::size_t byteOffset) const {
        // Example: in "día @x" the 'í' takes two bytes, so the '@' sits at byte offset 5 but has
        // only four characters before it, and 5 is returned.
        byteOffset = std::min(byteOffset, m_text.size());
        // Asking for an earlier offset than the last one restarts the count from the beginning of
        // the text.
        if (byteOffset < m_countedBytes) {
            m_countedBytes = 0;
            m_countedCharacters = 0;
        }
        for (; m_countedBytes < byteOffset; ++m_countedBytes) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
            if ((static_cast<unsigned char>(m_text[m_countedBytes]) & 0xC0) != 0x80) {
                ++m_countedCharacters;
            }
        }
        return m_countedCharacters + 1;
    }

    [[noreturn]] void fail(std::size_t byteOffset, const std::string& expected) const {
        throw Error("Error de sintaxis en la posición " + std::to_string(position(byteOffset)) + ": " +
                        expected,
                    Error::Kind::Syntax);
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    // These are mutable so that the const position and fail can keep the running count.
    mutable std::size_t m_countedBytes = 0;
    mutable std::size_t m_countedCharacters = 0;
};

// Used as the key of the duplicate check, so "@Fecha" and "@FECHA" count as the same parameter.
std::string upperName(std::string_view name) {
    std::string upperCase(name);
    for (char& c : upperCase) {
        c = upper(c);
    }
    return upperCase;
}

// A procedure name, maybe bracketed, maybe with owner prefixes ("dbo.nuvX", "[dbo].[nuvX]");
// the last part is the name.
std::string readProcedureName(Reader& reader) {
    // Each part replaces the previous one, so "dbo.nuvX" yields "nuvX". A bracketed part is taken
    // verbatim up to the first ']', spaces and dots included. A space before a dot ends the name
    // there.
    std::string name;
    for (;;) {
        if (reader.peek() == '[') {
            const std::size_t start = reader.offset();
            reader.advance();
            name.clear();
            while (!reader.atEnd() && reader.peek() != ']') {
                name.push_back(reader.peek());
                reader.advance();
            }
            if (reader.atEnd()) {
                // The error points at the opening bracket, not at the end of the text.
                reader.fail(start, "falta el corchete de cierre ']'");
            }
            reader.advance();
        } else {
            const std::string_view part = reader.word();
            if (part.empty()) {
                reader.fail(reader.offset(), "se esperaba el nombre del procedimiento");
            }
            name = std::string(part);
        }
        if (reader.peek() != '.') {
            return name;
        }
        reader.advance();
    }
}

void readValue(Reader& reader, Argument& argument) {
    const std::size_t start = reader.offset();
    char c = reader.peek();
    // An N before a quote is dropped and the value is read as ordinary text, so N'abc' gives the
    // text abc.
    if ((c == 'N' || c == 'n') && reader.peek(1) == '\'') {
        reader.advance();
        c = '\'';
    }
    if (c == '\'') {
        const std::size_t quote = reader.offset();
        reader.advance();
        argument.kind = Argument::Kind::Text;
        for (;;) {
            if (reader.atEnd()) {
                reader.fail(quote, "falta la comilla de cierre del texto");
            }
            const char ch = reader.peek();
            reader.advance();
            if (ch == '\'') {
                // A doubled quote stands for one quote in the value, so 'a''b' gives a'b; a single
                // quote ends the text.
                if (reader.peek() == '\'') {
                    argument.value.push_back('\'');
                    reader.advance();
                    continue;
                }
                return;
            }
            argument.value.push_back(ch);
        }
    }
    if (c == '-' || c == '+' || c == '.' || isDigit(c)) {
        std::string number;
        // Spaces may follow the sign, so "- 5" gives "-5"; a '+' is not kept.
        if (c == '-' || c == '+') {
            if (c == '-') {
                number.push_back('-');
            }
            reader.advance();
            reader.skipSpaces();
        }
        // At least one digit is needed before or after the point: "12", ".5" and "3." pass, while
        // "." or "-" alone fail.
        bool digits = false;
        while (isDigit(reader.peek())) {
            number.push_back(reader.peek());
            reader.advance();
            digits = true;
        }
        if (reader.peek() == '.') {
            number.push_back('.');
            reader.advance();
            while (isDigit(reader.peek())) {
                number.push_back(reader.peek());
                reader.advance();
                digits = true;
            }
        }
        if (!digits) {
            reader.fail(start, "se esperaba un número");
        }
        // A name character or a second point right after the number is refused, so "12abc",
        // "1.2.3" and an exponent such as "1e5" all fail here.
        if (isNameChar(reader.peek()) || reader.peek() == '.') {
            reader.fail(reader.offset(), "número mal formado");
        }
        argument.kind = Argument::Kind::Number;
        argument.value = std::move(number);
        return;
    }
    const std::string_view word = reader.word();
    // NULL is accepted in any case; any other word gets the message that quotes it.
    if (CommandParser::sameName(word, "NULL")) {
        argument.kind = Argument::Kind::Null;
        return;
    }
    if (!word.empty()) {
        reader.fail(start, "se esperaba un valor (texto entre comillas, número o NULL) y se encontró '" +
                               std::string(word) + "'");
    }
    // Reached when nothing word-like stands here, such as a comma or the end of the text.
    reader.fail(start, "se esperaba un valor (texto entre comillas, número o NULL)");
}

} // namespace

// Sizes are compared first, so names of different lengths never match.
bool CommandParser::sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

bool CommandParser::isPlainStatement(std::string_view text) {
    Reader reader(text);
    reader.skipSpaces();
    // Only the whole first word counts, so "SELECTED" or "Selects" is not a plain statement.
    const std::string_view first = reader.word();
    return sameName(first, "SELECT") || sameName(first, "UPDATE") || sameName(first, "INSERT") ||
           sameName(first, "DELETE");
}

ParsedCall CommandParser::parse(std::string_view text) {
    Reader reader(text);
    reader.skipSpaces();
    // A text of only blanks is refused before any word is read.
    if (reader.atEnd()) {
        throw Error("El comando está vacío", Error::Kind::Syntax);
    }
    ParsedCall call;
    {
        // "Exec" is optional; a procedure that happened to be called Exec is not a concern.
        const std::size_t start = reader.offset();
        const std::string_view first = reader.word();
        // Exec counts only when a blank or the end follows it, so "Exec.nuvX" is read as the owner
        // "Exec" and the procedure "nuvX". Because the whole word is read, "Executar" is simply a
        // procedure name.
        if ((sameName(first, "EXEC") || sameName(first, "EXECUTE")) &&
            (reader.atEnd() || isSpace(reader.peek()))) {
            reader.skipSpaces();
            if (reader.atEnd()) {
                // "Exec" with nothing after it is an error rather than a call to a procedure named
                // Exec.
                reader.fail(reader.offset(), "se esperaba el nombre del procedimiento");
            }
        } else {
            // Rebuilding the reader goes back to the first word, past the leading blanks, so it is
            // read again as the procedure name; this also drops the position count.
            reader = Reader(text);
            reader.advance(start);
        }
    }
    call.procedure = readProcedureName(reader);

    reader.skipSpaces();
    // Holds the upper-cased names already given, so a repeat in any case is refused.
    std::unordered_set<std::string> seen;
    bool first = true;
    // Arguments run until the end or a semicolon; a call without arguments gives an empty list.
    while (!reader.atEnd() && reader.peek() != ';') {
        if (!first) {
            if (reader.peek() != ',') {
                reader.fail(reader.offset(), "se esperaba ',' o el final del comando");
            }
            reader.advance();
            reader.skipSpaces();
        }
        first = false;
        if (reader.peek() != '@') {
            reader.fail(reader.offset(), "se esperaba '@' y el nombre de un parámetro");
        }
        Argument argument;
        // Taken before the '@' is consumed, so the stored position is that of the '@' itself.
        argument.position = reader.position(reader.offset());
        const std::size_t at = reader.offset();
        reader.advance();
        const std::string_view name = reader.word();
        if (name.empty()) {
            reader.fail(reader.offset(), "se esperaba el nombre del parámetro después de '@'");
        }
        argument.name = std::string(name);
        if (!seen.insert(upperName(name)).second) {
            reader.fail(at, "el parámetro '@" + argument.name + "' se especificó más de una vez");
        }
        reader.skipSpaces();
        if (reader.peek() != '=') {
            reader.fail(reader.offset(), "se esperaba '='");
        }
        reader.advance();
        reader.skipSpaces();
        readValue(reader, argument);
        call.arguments.push_back(std::move(argument));
        reader.skipSpaces();
    }
    // Only blanks may follow a semicolon: "nuvX @A = 1; nuvY" fails, while "nuvX @A = 1;" passes.
    if (reader.peek() == ';') {
        reader.advance();
        reader.skipSpaces();
        if (!reader.atEnd()) {
            reader.fail(reader.offset(), "solo se admite un comando por texto");
        }
    }
    return call;
}

} // namespace suitedb
