#pragma once

// SQL Server's error numbers, severities and texts for the embedded database's failures, so that
// a client reads the test server's refusals as it would the real server's: a missing procedure
// 2812, bad syntax 102 (with the word it stopped at), a failed conversion 8114/8115, a duplicate
// key 2627, a lock not granted 1222, and 50000 with the procedure's own text for its refusals.
//
// Usage: out.error(serverError(failure, command, procedure) ...) where `failure` is what
// suitedb::Database::execute raised for `command`.

#include "suitedb/SuiteDb.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tds {

constexpr std::uint32_t RefusalNumber = 50000; // what RAISERROR with a message text reports
constexpr std::uint8_t RefusalSeverity = 16;

// One of SQL Server's errors.
struct ServerError {
    std::uint32_t number = RefusalNumber;
    std::uint8_t severity = RefusalSeverity;
    std::uint8_t state = 1;
    std::string text;
};

// The error SQL Server reports for `failure` of `command`, a call of `procedure` (empty for a
// plain statement).
ServerError serverError(const suitedb::Error& failure, std::string_view command,
                        const std::string& procedure);

} // namespace tds
