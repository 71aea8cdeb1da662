// The SQL batch message of the protocol test server, as TDS 7.1 (no headers) and 7.2 and later
// (headers before the text) send it: any bytes are read or refused, a text read is whole UTF-8.

#include "FuzzCheck.h"
#include "tds/TdsCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tds::Bytes payload(data, data + size);
    for (const std::uint32_t version : {tds::Tds71, tds::Tds74}) {
        if (const auto text = tds::batchText(payload, version))
            fuzzRequire(tds::toUtf8(tds::toUtf16(*text)) == *text, "a batch's text is whole UTF-8");
    }
    return 0;
}
