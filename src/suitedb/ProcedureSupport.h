#pragma once

#include "suitedb/SuiteDb.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace suitedb {

class ProcedureCall;

// Pieces the procedure families share: status rows, texts for messages, SQL fragments.
namespace support {

// How trips, lookups and lists name a vehicle: "C-458BKT - ISUZU NPR 2018" (alias v).
inline constexpr const char* kVehicleText = "(v.Placa || ' - ' || v.Marca || ' ' || v.Modelo)";

// The text without blanks at either end.
std::string trimmed(std::string_view text);

// "FA-20001".
std::string invoiceName(const std::string& serie, std::int64_t numero);

// A stored date as the messages show it: "05-Mar-2024"; empty for NULL.
std::string displayDate(const Value& value);

// The row of the catalogues that answer with a text status: Error, empty on success.
Result errorText(std::string message);

// The row of the catalogues that answer with a number: ERROR (0 = success) and the text in
// textColumn (ERRDESC or ERRMSG).
Result errorCode(std::int64_t code, const char* textColumn, std::string message);

// "A" or "I", the state of a catalogue record; anything else is refused with a message.
bool validState(const std::string& state);

// True when a record other than `except` already has this name; names compare without regard to
// case, accents or surrounding blanks. table, idColumn and nameColumn are our own identifiers.
bool nameTaken(ProcedureCall& call, const char* table, const char* idColumn, const char* nameColumn,
               const std::string& name, std::int64_t except);

// Raises Error when the invoice does not exist.
void requireInvoice(ProcedureCall& call, const std::string& serie, std::int64_t numero);

// Whether the invoice is pending delivery (the rule is the view FacturasPendientes).
bool isPending(ProcedureCall& call, const std::string& serie, std::int64_t numero);

// Raises the Error that says why an invoice that is not pending cannot be dispatched.
[[noreturn]] void notPending(ProcedureCall& call, const std::string& serie, std::int64_t numero);

} // namespace support

} // namespace suitedb
