#pragma once

// Messages as a client lays them out, for the tests of the protocol test server.

#include "tds/TdsCodec.h"

#include <string>

namespace tds::test {

// LOGIN7 as a client lays it out: the fixed part, then the variable fields it points at.
inline Bytes login7(const std::u16string& user, const std::u16string& password,
                    const std::u16string& database, std::uint32_t packetSize = 4096,
                    std::uint32_t version = Tds74, const std::u16string& language = u"") {
    const std::u16string host = u"PUESTO-07";
    const std::u16string app = u"despachos";
    const std::u16string server = u"127.0.0.1";
    TdsWriter fixed;
    TdsWriter data;
    constexpr std::uint16_t FixedSize = 94;
    const auto field = [&](const std::u16string& text, bool scrambled = false) {
        fixed.u16(std::uint16_t(FixedSize + data.size()));
        fixed.u16(std::uint16_t(text.size()));
        if (scrambled) {
            const Bytes bytes = scramblePassword(text);
            data.bytes(bytes.data(), bytes.size());
        } else {
            data.utf16(text);
        }
    };
    TdsWriter head;
    head.u32(version);
    head.u32(packetSize);
    head.u32(7);
    head.u32(1234);
    head.u32(0);
    for (int i = 0; i < 4; ++i)
        head.u8(0);
    head.u32(0);
    head.u32(0x0409);
    field(host);
    field(user);
    field(password, true);
    field(app);
    field(server);
    field(u"");
    field(u"ODBC");
    field(language);
    field(database);
    for (int i = 0; i < 6; ++i)
        fixed.u8(0);
    for (int i = 0; i < 3; ++i)
        field(u"");
    fixed.u32(0);
    Bytes message;
    const std::uint32_t total = 4 + std::uint32_t(head.size() + fixed.size() + data.size());
    TdsWriter length;
    length.u32(total);
    for (const TdsWriter* part : {&length, &head, &fixed, &data})
        message.insert(message.end(), part->data().begin(), part->data().end());
    return message;
}

inline Bytes batch(const std::string& text) {
    TdsWriter out;
    out.u32(22); // ALL_HEADERS: total, then one transaction descriptor header
    out.u32(18);
    out.u16(2);
    out.u64(0);
    out.u32(1);
    out.utf16(toUtf16(text));
    return out.data();
}

// The same batch as TDS 7.1 sends it: no headers before the text.
inline Bytes batch71(const std::string& text) {
    TdsWriter out;
    out.utf16(toUtf16(text));
    return out.data();
}

} // namespace tds::test
