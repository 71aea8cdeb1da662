/*
 * Rewrites a T-SQL command text into SQLite's dialect in three passes. tokenize splits the text
 * into tokens whose texts, joined, give back the input except for a dropped N before a quote.
 * dropPrefixes merges each dotted name chain into one Name token without its owner parts.
 * translate then looks at each '+' and its nearest non-blank neighbours: a quoted text beside a
 * number becomes a parenthesized number, and any other '+' touching a text becomes "||". The
 * tokens are finally concatenated back into one string.
 */
#include "suitedb/TsqlTranslator.h"

#include "suitedb/CommandParser.h"
#include "suitedb/SuiteDb.h"

#include <vector>

namespace suitedb {

namespace {

// Blank covers whitespace and both comment forms, so the '+' rewrite can look past them to the
// real operands; numbers are left as Other.
enum class Kind { Blank, Text, Name, Dot, Plus, Other };

struct Token {
    Kind kind;
    std::string text;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Bytes of 0x80 and above count as word characters, so the non-ASCII letters of a UTF-8 name stay
// inside one Name token.
bool isWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool isWordChar(char c) {
    return isWordStart(c) || isDigit(c) || c == '$';
}

// Reads up to and including the closing delimiter; a doubled closing delimiter stays inside.
std::size_t quotedEnd(std::string_view sql, std::size_t start, char close) {
    // Starts after the opening delimiter. For 'it''s' at 0 the doubled quote at 3 and 4 is skipped
    // and 7 is returned, one past the close; an unclosed quote runs to the end of the text.
    std::size_t i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (i + 1 < sql.size() && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        std::size_t end = i + 1;
        Kind kind = Kind::Other;
        if (isSpace(c)) {
            while (end < sql.size() && isSpace(sql[end])) {
                ++end;
            }
            kind = Kind::Blank;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (end < sql.size() && sql[end] != '\n') {
                ++end;
            }
            kind = Kind::Blank;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const auto close = sql.find("*/", i + 2);
            end = close == std::string_view::npos ? sql.size() : close + 2;
            kind = Kind::Blank;
        } else if (c == '\'') {
            end = quotedEnd(sql, i, '\'');
            kind = Kind::Text;
        } else if ((c == 'N' || c == 'n') && i + 1 < sql.size() && sql[i + 1] == '\'') {
            end = quotedEnd(sql, i + 1, '\'');
            tokens.push_back({Kind::Text, std::string(sql.substr(i + 1, end - i - 1))});
            i = end;
            continue;
        } else if (c == '"') {
            end = quotedEnd(sql, i, '"');
            kind = Kind::Name;
        } else if (c == '[') {
            end = quotedEnd(sql, i, ']');
            kind = Kind::Name;
        } else if (isDigit(c)) {
            // Digits, points and word characters all stay in the token, so 1.5 or 1e3 is one Other
            // token that isNumber knows by its leading digit.
            while (end < sql.size() && (isDigit(sql[end]) || sql[end] == '.' || isWordChar(sql[end]))) {
                ++end;
            }
        } else if (isWordStart(c)) {
            while (end < sql.size() && isWordChar(sql[end])) {
                ++end;
            }
            kind = Kind::Name;
        } else if (c == '.') {
            kind = Kind::Dot;
        } else if (c == '+') {
            kind = Kind::Plus;
        }
        tokens.push_back({kind, std::string(sql.substr(i, end - i))});
        i = end;
    }
    return tokens;
}

bool isOwner(const std::string& part) {
    std::string_view bare(part);
    if (bare.size() >= 2 &&
        ((bare.front() == '[' && bare.back() == ']') || (bare.front() == '"' && bare.back() == '"'))) {
        bare = bare.substr(1, bare.size() - 2);
    }
    // An empty part comes from "db..table"; a bracketed or double-quoted dbo counts as an owner
    // too.
    return bare.empty() || CommandParser::sameName(bare, "dbo");
}

// Collapses "db.dbo.table", "dbo.table" and "db..table" to the part after the last owner.
std::vector<Token> dropPrefixes(const std::vector<Token>& tokens) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < tokens.size()) {
        if (tokens[i].kind != Kind::Name) {
            out.push_back(tokens[i]);
            ++i;
            continue;
        }
        std::vector<std::string> parts{tokens[i].text};
        std::size_t j = i + 1;
        // A Blank breaks the chain, so "dbo . t" is not collapsed; a dot followed by neither a
        // name nor a dot ends the chain and is kept as its own token.
        while (j < tokens.size() && tokens[j].kind == Kind::Dot) {
            if (j + 1 < tokens.size() && tokens[j + 1].kind == Kind::Name) {
                parts.push_back(tokens[j + 1].text);
                j += 2;
            } else if (j + 1 < tokens.size() && tokens[j + 1].kind == Kind::Dot) {
                parts.emplace_back();
                j += 1;
            } else {
                break;
            }
        }
        // Only parts before the last one may be owners. "db.dbo.Clientes" gives parts db, dbo,
        // Clientes; dbo at 1 sets keepFrom to 2, leaving "Clientes", while "t.col" stays whole.
        std::size_t keepFrom = 0;
        for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
            if (isOwner(parts[k])) {
                keepFrom = k + 1;
            }
        }
        std::string joined;
        for (std::size_t k = keepFrom; k < parts.size(); ++k) {
            if (k > keepFrom) {
                joined.push_back('.');
            }
            joined += parts[k];
        }
        out.push_back({Kind::Name, std::move(joined)});
        i = j;
    }
    return out;
}

bool isClosedText(const Token& token) {
    // An unterminated text has no closing quote and is left out of the number conversion.
    return token.kind == Kind::Text && token.text.size() >= 2 && token.text.back() == '\'';
}

bool isNumber(const Token& token) {
    return token.kind == Kind::Other && !token.text.empty() && isDigit(token.text.front());
}

bool allDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// A quoted text added to a number is converted to the number's type, as the server does (int
// before varchar): "1 + '2'" is 3, and "1 + 'b'" is a conversion error, never "1b".
std::string asNumberFor(const Token& text, const Token& number) {
    std::string value;
    // Skips the outer quotes and turns each doubled quote into one.
    for (std::size_t i = 1; i + 1 < text.text.size(); ++i) {
        value.push_back(text.text[i]);
        if (text.text[i] == '\'') {
            ++i; // a doubled quote stands for one
        }
    }
    std::string_view digits(value);
    while (!digits.empty() && isSpace(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && isSpace(digits.back())) {
        digits.remove_suffix(1);
    }
    std::string_view bare = digits;
    if (!bare.empty() && (bare.front() == '-' || bare.front() == '+')) {
        bare.remove_prefix(1);
    }
    // The number's own point picks the rule: without one the text must be an optionally signed
    // integer, with one it may be a decimal such as "-.5", but not a bare point.
    if (number.text.find('.') == std::string::npos) {
        if (!allDigits(bare)) {
            throw Error("Error de conversión al convertir el valor varchar '" + value +
                        "' al tipo de datos int.");
        }
    } else {
        const std::size_t point = bare.find('.');
        const std::string_view whole = bare.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : bare.substr(point + 1);
        if ((whole.empty() && fraction.empty()) || (!whole.empty() && !allDigits(whole)) ||
            (!fraction.empty() && !allDigits(fraction))) {
            throw Error("Error al convertir el tipo de datos varchar a numeric.");
        }
    }
    // The trimmed text keeps its sign inside parentheses, so 1 + ' -2 ' becomes 1 + (-2).
    return "(" + std::string(digits) + ")";
}

} // namespace

std::string TsqlTranslator::translate(std::string_view sql) {
    std::vector<Token> tokens = dropPrefixes(tokenize(sql));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Kind::Plus) {
            continue;
        }
        // before and after end on the nearest non-blank tokens on either side; before is one past
        // the left operand.
        std::size_t before = i;
        while (before > 0 && tokens[before - 1].kind == Kind::Blank) {
            --before;
        }
        std::size_t after = i + 1;
        while (after < tokens.size() && tokens[after].kind == Kind::Blank) {
            ++after;
        }
        const bool textBefore = before > 0 && tokens[before - 1].kind == Kind::Text;
        const bool textAfter = after < tokens.size() && tokens[after].kind == Kind::Text;
        const bool numberBefore = before > 0 && isNumber(tokens[before - 1]);
        const bool numberAfter = after < tokens.size() && isNumber(tokens[after]);
        // A text and a number are converted only when the text's quotes are closed; two numbers
        // stay an addition.
        if (textBefore && numberAfter && isClosedText(tokens[before - 1])) {
            tokens[before - 1].text = asNumberFor(tokens[before - 1], tokens[after]);
        } else if (numberBefore && textAfter && isClosedText(tokens[after])) {
            tokens[after].text = asNumberFor(tokens[after], tokens[before - 1]);
        } else if (textBefore || textAfter) {
            tokens[i].text = "||";
        }
    }
    std::string out;
    out.reserve(sql.size() + 8);
    for (const Token& token : tokens) {
        out += token.text;
    }
    return out;
}

} // namespace suitedb
