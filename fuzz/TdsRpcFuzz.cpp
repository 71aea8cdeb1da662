// The remote procedure call of the protocol test server, as TDS 7.1 and 7.4 send it: any bytes
// are read or refused; every parameter read becomes a literal a command text can carry (NULL, a
// number, a quoted text with its quotes doubled, or 0x and hexadecimal digits).

#include "FuzzCheck.h"
#include "tds/TdsCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

bool isLiteral(const std::string& literal) {
    if (literal == "NULL" || literal.empty())
        return literal == "NULL";
    if (literal.front() == '\'') {
        if (literal.size() < 2 || literal.back() != '\'')
            return false;
        for (std::size_t i = 1; i + 1 < literal.size(); ++i)
            if (literal[i] == '\'' && literal[++i] != '\'')
                return false;
        return true;
    }
    if (literal.starts_with("0x"))
        return std::all_of(literal.begin() + 2, literal.end(),
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return std::all_of(literal.begin(), literal.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == 'e' || c == '+' ||
               c == 'i' || c == 'n' || c == 'f' || c == 'a';
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tds::Bytes payload(data, data + size);
    for (const std::uint32_t version : {tds::Tds71, tds::Tds74}) {
        const auto call = tds::parseRpc(payload, version);
        if (!call)
            continue;
        for (const tds::RpcParameter& parameter : call->parameters)
            fuzzRequire(isLiteral(parameter.literal), "every value is a literal of a command text");
        tds::parseTransactionRequest(payload, version);
    }
    return 0;
}
