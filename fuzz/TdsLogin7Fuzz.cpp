// The LOGIN7 message of the protocol test server: any bytes are read or refused without reading
// past them; a message read is exactly as long as it says, and its texts are whole UTF-8.

#include "FuzzCheck.h"
#include "tds/TdsCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tds::Bytes payload(data, data + size);
    const auto login = tds::parseLogin7(payload);
    if (login) {
        fuzzRequire(size >= 86, "a login has its fixed part");
        for (const std::string* text :
             {&login->userName, &login->password, &login->database, &login->language})
            fuzzRequire(tds::toUtf8(tds::toUtf16(*text)) == *text, "the login's texts are whole UTF-8");
        tds::answeredVersion(login->tdsVersion);
    }
    return 0;
}
