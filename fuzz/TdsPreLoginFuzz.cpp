// The pre-login message of the protocol test server: any bytes are read or refused without
// reading past them, and the answer the server lays out reads back with the encryption it says.

#include "FuzzCheck.h"
#include "tds/TdsCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tds::Bytes payload(data, data + size);
    const auto prelogin = tds::parsePreLogin(payload);
    if (prelogin) {
        fuzzRequire(prelogin->instance.size() <= size, "the instance lies inside the message");
        const auto answer = tds::parsePreLogin(tds::preLoginAnswer(prelogin->encryption));
        fuzzRequire(answer && answer->encryption == prelogin->encryption, "the answer reads back");
    }
    return 0;
}
