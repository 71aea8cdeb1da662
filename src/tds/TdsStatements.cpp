/*
 * Reads batch text with plain string scans. withoutComments blanks comments while copying quoted
 * text and bracketed names as they are. startsWithWord and takeStatement split off the session
 * statements at a batch's start, and the small matchers recognise transaction statements, the
 * pooled conditional rollback and "SELECT @@TRANCOUNT". withParameters puts sp_executesql values
 * into its statement, and procedureOf leaves the parsing of a call to suitedb::CommandParser. No
 * function keeps state between calls; only takeStatement moves the caller's view forward, so
 * repeated calls walk the batch one statement at a time.
 */
#include "tds/TdsStatements.h"

#include "suitedb/CommandParser.h"
#include "suitedb/SuiteDb.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace tds {

namespace {

// Keyword and name tests here go through the command parser's own comparison, so case is folded
// the same way the database's parser folds it.
bool sameName(std::string_view a, std::string_view b) {
    return suitedb::CommandParser::sameName(a, b);
}

// Folds only ASCII a to z and leaves other bytes, such as those of a UTF-8 letter, unchanged;
// withParameters uses it for its case-blind keys.
std::string upperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

} // namespace

// The cast to unsigned char keeps std::isspace defined for bytes above 127, such as those of UTF-8
// text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

namespace {

// Where quoted text or a bracketed name opened at `at` ends (after its closing mark; a doubled
// mark stands for itself); the end of `text` when it is never closed.
std::size_t quotedEnd(std::string_view text, std::size_t at) {
    // A bracketed name closes with ']', while a quote closes with the same quote character that
    // opened it.
    const char close = text[at] == '[' ? ']' : text[at];
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        // A doubled closing mark, as in 'it''s' or [a]]b], belongs to the text, so the scan goes
        // on past both characters.
        if (i + 1 < text.size() && text[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

// Where the block comment opened at `at` ends (after its last "*/"); npos when it never does.
std::size_t blockCommentEnd(std::string_view text, std::size_t at) {
    int depth = 0;
    for (std::size_t i = at; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '*') {
            ++depth;
            ++i;
        } else if (text[i] == '*' && text[i + 1] == '/') {
            ++i;
            if (--depth == 0)
                return i + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::optional<std::string> withoutComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\'' || c == '"' || c == '[') {
            const std::size_t end = quotedEnd(text, i);
            out.append(text.substr(i, end - i));
            i = end;
        } else if (c == '-' && next == '-') {
            out.push_back(' ');
            // Resuming at the newline copies it, keeping the line break that takeStatement ends
            // statements at; with no newline the comment runs to the end.
            i = std::min(text.find('\n', i), text.size());
        } else if (c == '/' && next == '*') {
            const std::size_t end = blockCommentEnd(text, i);
            // An unfinished block comment makes the whole batch unreadable instead of cutting it
            // short.
            if (end == std::string_view::npos)
                return std::nullopt;
            out.push_back(' ');
            i = end;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

bool startsWithWord(std::string_view text, std::string_view word) {
    // The next character must not be a letter or digit, so "SETX" does not start with "SET" while
    // "SET;" and "SET" alone do.
    return text.size() >= word.size() && sameName(text.substr(0, word.size()), word) &&
           (text.size() == word.size() || !std::isalnum(static_cast<unsigned char>(text[word.size()])));
}

std::vector<std::string> takeStatement(std::string_view& rest) {
    static constexpr std::string_view Starts[] = {"SET",    "EXEC",   "EXECUTE", "SELECT", "INSERT",
                                                  "UPDATE", "DELETE", "BEGIN",   "COMMIT", "ROLLBACK"};
    std::vector<std::string> words;
    // Drops the statement's first word (SET, BEGIN and so on) letter by letter, so the caller must
    // already have matched it.
    while (!rest.empty() && std::isalpha(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    for (;;) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == ','))
            rest.remove_prefix(1);
        if (rest.empty())
            break;
        // A ';' or line end closes the statement and is consumed, leaving rest at the next
        // statement.
        if (rest.front() == ';' || rest.front() == '\n' || rest.front() == '\r') {
            rest.remove_prefix(1);
            break;
        }
        std::size_t end = 0;
        // A quoted value runs to the next quote and keeps its quotes; with no closing quote it
        // takes the rest of the text.
        if (rest.front() == '\'') {
            end = rest.find('\'', 1);
            end = end == std::string_view::npos ? rest.size() : end + 1;
        } else {
            while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end])) &&
                   rest[end] != ';' && rest[end] != ',')
                ++end;
        }
        const std::string_view word = rest.substr(0, end);
        // A statement keyword after the first word starts the next statement, so "SET NOCOUNT ON
        // SELECT 1" stops before SELECT and leaves it in rest; the first word is never tested, so
        // it may be one of these keywords.
        if (!words.empty() && std::any_of(std::begin(Starts), std::end(Starts),
                                          [word](std::string_view start) { return sameName(word, start); }))
            break;
        words.emplace_back(word);
        rest.remove_prefix(end);
    }
    return words;
}

bool isTransactionStatement(std::string_view text) {
    if (startsWithWord(text, "COMMIT") || startsWithWord(text, "ROLLBACK"))
        return true;
    if (!startsWithWord(text, "BEGIN"))
        return false;
    // Skips the five letters of BEGIN. TRAN is tried first, and because "TRANSACTION" continues
    // with a letter that test fails and the longer word is tried.
    const std::string_view next = trimmed(text.substr(5));
    return startsWithWord(next, "TRAN") || startsWithWord(next, "TRANSACTION");
}

bool isConditionalRollback(std::string_view text) {
    if (!startsWithWord(text, "IF"))
        return false;
    // Each step drops what it matched (two letters, then eleven for @@TRANCOUNT, then one
    // character) and the blanks after it, so "IF  @@TRANCOUNT>0 ROLLBACK" also matches.
    text = trimmed(text.substr(2));
    if (!startsWithWord(text, "@@TRANCOUNT"))
        return false;
    text = trimmed(text.substr(11));
    if (!text.starts_with('>'))
        return false;
    text = trimmed(text.substr(1));
    if (!text.starts_with('0'))
        return false;
    text = trimmed(text.substr(1));
    return startsWithWord(text, "ROLLBACK");
}

std::optional<std::string> transactionCountQuery(std::string_view text) {
    while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.remove_suffix(1);
    if (!startsWithWord(text, "SELECT"))
        return std::nullopt;
    text = trimmed(text.substr(6));
    if (!startsWithWord(text, "@@TRANCOUNT"))
        return std::nullopt;
    text = trimmed(text.substr(11));
    // AS is optional: "SELECT @@TRANCOUNT AS n;" and "SELECT @@TRANCOUNT n" both give "n", and
    // with no alias the result is an empty name.
    if (startsWithWord(text, "AS"))
        text = trimmed(text.substr(2));
    // Anything other than letters, digits and _ in what is left, such as a second column after a
    // comma, means the text is not this query.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; }))
        return std::nullopt;
    return std::string(text);
}

std::string languageNamed(std::string_view name) {
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    // Names are matched without regard to case, except "Español", which is compared byte for byte.
    if (sameName(name, "us_english") || sameName(name, "English"))
        return "us_english";
    if (sameName(name, "Spanish") || name == "Español" || sameName(name, "Espanol"))
        return "Spanish";
    return {};
}

std::string unquoted(std::string_view literal) {
    std::string text;
    // Copies the characters between the first and the last, keeping one quote of each doubled
    // pair: "'it''s'" gives "it's". A literal shorter than two characters gives empty text.
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        text.push_back(literal[i]);
        if (literal[i] == '\'' && literal[i + 1] == '\'')
            ++i;
    }
    return text;
}

// The names are found in a table, so that a call of many parameters costs no more per name than
// one of few.
std::string withParameters(const std::string& statement, const std::vector<RpcParameter>& parameters) {
    std::unordered_map<std::string, const std::string*> values;
    values.reserve(parameters.size());
    // Starts at index 2, skipping the statement and its declaration, and keys each name
    // upper-cased so that @Id and @ID match.
    for (std::size_t i = 2; i < parameters.size(); ++i)
        values.emplace(upperName(parameters[i].name), &parameters[i].literal); // the first of a name wins
    std::string out;
    for (std::size_t i = 0; i < statement.size();) {
        const char c = statement[i];
        // Quoted text in the statement is copied untouched up to its next quote, so an @name
        // inside a string is never replaced.
        if (c == '\'') {
            const std::size_t end = statement.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? statement.size() : end + 1;
            out.append(statement, i, stop - i);
            i = stop;
            continue;
        }
        if (c == '@') {
            std::size_t end = i + 1;
            while (end < statement.size() &&
                   (std::isalnum(static_cast<unsigned char>(statement[end])) || statement[end] == '_'))
                ++end;
            // The name is looked up with its '@' and the letters, digits and _ after it; an
            // unknown name, or a lone '@', is copied as written.
            const std::string_view name(statement.data() + i, end - i);
            const auto found = values.find(upperName(name));
            if (found != values.end()) {
                out += *found->second;
                i = end;
                continue;
            }
            out.append(statement, i, end - i);
            i = end;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

bool isIdentifier(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    const auto wordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
           std::all_of(name.begin(), name.end(), wordCharacter);
}

bool isProcedureName(std::string_view name) {
    for (;;) {
        const std::size_t dot = name.find('.');
        // Each dot-separated part must be an identifier, so "dbo.proc" passes while "dbo..proc" or
        // a trailing dot fails on its empty part.
        if (!isIdentifier(name.substr(0, dot), ""))
            return false;
        if (dot == std::string_view::npos)
            return true;
        name.remove_prefix(dot + 1);
    }
}

std::string procedureOf(std::string_view text) {
    // Plain statements name no procedure. Text that the parser rejects with suitedb::Error also
    // gives empty, so that error never leaves this function.
    if (suitedb::CommandParser::isPlainStatement(text))
        return {};
    try {
        return suitedb::CommandParser::parse(text).procedure;
    } catch (const suitedb::Error&) {
        return {};
    }
}

} // namespace tds
