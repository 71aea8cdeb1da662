#pragma once

// The test server's reading of a batch's text where it answers for itself instead of handing the
// text to the embedded database: the session statements at its start (SET ..., BEGIN/COMMIT/
// ROLLBACK TRANSACTION, a pool's "IF @@TRANCOUNT > 0 ROLLBACK"), "SELECT @@TRANCOUNT", the
// language names SET LANGUAGE takes, and sp_executesql's statement with its parameters put in.
// Names and keywords are compared as SQL Server does, without regard to case.
//
// Usage: while startsWithWord(rest, "SET") { words = takeStatement(rest); ... } then hand the rest
// of the batch to the database.

#include "tds/TdsCodec.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tds {

// `text` without the blanks at either end.
std::string_view trimmed(std::string_view text);

// The batch with each comment made a blank: "--" to the end of its line (the line's end kept),
// "/* */" nested as T-SQL nests them; never inside quoted text ('...', "...") or a bracketed name.
// nullopt when a "/*" has no end.
std::optional<std::string> withoutComments(std::string_view text);

// Whether `text` opens with the keyword `word` (any case) followed by no letter or digit.
bool startsWithWord(std::string_view text, std::string_view word);

// The words of a session statement after its first (SET, BEGIN, COMMIT, ROLLBACK), up to ';',
// the end of its line or the next statement; `rest` is left after them. A quoted value is one
// word, its quotes kept.
std::vector<std::string> takeStatement(std::string_view& rest);

// BEGIN TRAN[SACTION], COMMIT ..., ROLLBACK ...
bool isTransactionStatement(std::string_view text);

// "IF @@TRANCOUNT > 0 ROLLBACK [TRAN | TRANSACTION]", up to its end or a ';'.
bool isConditionalRollback(std::string_view text);

// "SELECT @@TRANCOUNT [[AS] name]": the column's name, else nullopt.
std::optional<std::string> transactionCountQuery(std::string_view text);

// The language a name stands for, as SQL Server names it ("us_english", "Spanish"); empty when
// unknown. The name may be quoted.
std::string languageNamed(std::string_view name);

// The text of a quoted literal: its quotes taken off, '' read as one quote.
std::string unquoted(std::string_view literal);

// sp_executesql's statement with each @name of its parameters (after the statement and their
// declaration) replaced by its value, outside quoted text.
std::string withParameters(const std::string& statement, const std::vector<RpcParameter>& parameters);

// A name a command text may carry as it is: letters, digits and _ (a first character that is no
// digit), after `prefix`.
bool isIdentifier(std::string_view name, std::string_view prefix);

// A procedure's name as a call may give it: one identifier, or several joined by dots (its
// schema, its database).
bool isProcedureName(std::string_view name);

// The procedure a call names, for the error token; empty for plain statements and text that
// does not parse.
std::string procedureOf(std::string_view text);

} // namespace tds
