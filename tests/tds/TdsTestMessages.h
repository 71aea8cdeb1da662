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

// A client's pre-login: its version and the encryption it asks for.
inline Bytes preLogin(std::uint8_t encryption) {
    TdsWriter out;
    for (const std::uint8_t b : {0x00, 0, 11, 0, 6, 0x01, 0, 17, 0, 1, 0xFF, 9, 0, 0, 0, 0, 0})
        out.u8(b);
    out.u8(encryption);
    return out.data();
}

// ALL_HEADERS as TDS 7.2 and later send them: their total, then one transaction descriptor.
inline void allHeaders(TdsWriter& out) {
    out.u32(22);
    out.u32(18);
    out.u16(2);
    out.u64(0);
    out.u32(1);
}

inline Bytes batch(const std::string& text) {
    TdsWriter out;
    allHeaders(out);
    out.utf16(toUtf16(text));
    return out.data();
}

// A remote procedure call as a client lays it out: a procedure by name (or sp_executesql by its
// number), then its parameters, each a name, a status and a typed value.
class RpcMessage {
public:
    explicit RpcMessage(const std::string& procedure) {
        allHeaders(m_out);
        const std::u16string name = toUtf16(procedure);
        m_out.u16(std::uint16_t(name.size()));
        m_out.utf16(name);
        m_out.u16(0); // option flags
    }
    static RpcMessage executeSql() { return RpcMessage(); }

    // INT (INTN of four bytes).
    RpcMessage& integer(const std::string& name, std::int32_t value) {
        this->name(name);
        m_out.u8(0x26);
        m_out.u8(4);
        m_out.u8(4);
        m_out.u32(std::uint32_t(value));
        return *this;
    }
    // NVARCHAR(MAX), its characters in one chunk.
    RpcMessage& text(const std::string& name, const std::string& value) {
        this->name(name);
        const std::u16string characters = toUtf16(value);
        m_out.u8(0xE7);
        m_out.u16(0xFFFF);
        m_out.bytes(Collation, sizeof Collation);
        m_out.u64(characters.size() * 2);
        m_out.u32(std::uint32_t(characters.size() * 2));
        m_out.utf16(characters);
        m_out.u32(0);
        return *this;
    }
    const Bytes& bytes() const { return m_out.data(); }

private:
    RpcMessage() {
        allHeaders(m_out);
        m_out.u16(0xFFFF);
        m_out.u16(10); // sp_executesql
        m_out.u16(0);
    }
    void name(const std::string& name) {
        const std::u16string characters = toUtf16(name);
        m_out.u8(std::uint8_t(characters.size()));
        m_out.utf16(characters);
        m_out.u8(0); // status: an input parameter
    }

    TdsWriter m_out;
};

// The first error token of an answer: its number and text (0 and empty when there is none).
struct FirstError {
    std::uint32_t number = 0;
    std::string text;
};

// Whether the bytes at `at` are a whole error token: its length covers exactly its number, state,
// class, text, server and procedure names and line number (4 bytes from TDS 7.2 on, 2 before).
// A value of a row may hold the token's byte; it does not hold all that.
inline bool isErrorToken(const Bytes& bytes, std::size_t at) {
    const auto le16 = [&bytes](std::size_t i) { return std::size_t(bytes[i] | (bytes[i + 1] << 8)); };
    if (bytes[at] != std::uint8_t(Token::Error) || at + 11 > bytes.size())
        return false;
    const std::size_t end = at + 3 + le16(at + 1);
    if (end > bytes.size())
        return false;
    std::size_t next = at + 11 + 2 * le16(at + 9);     // past the text
    for (int name = 0; name < 2 && next < end; ++name) // the server's name, the procedure's
        next += 1 + 2 * std::size_t(bytes[next]);
    return next + 4 == end || next + 2 == end;
}

inline FirstError firstError(const Bytes& bytes) {
    const auto le16 = [&bytes](std::size_t at) { return std::uint32_t(bytes[at] | (bytes[at + 1] << 8)); };
    for (std::size_t at = 0; at + 11 < bytes.size(); ++at) {
        if (!isErrorToken(bytes, at))
            continue;
        FirstError found;
        found.number = le16(at + 3) | (le16(at + 5) << 16);
        const std::size_t characters = le16(at + 9);
        std::u16string text;
        for (std::size_t i = 0; i < characters && at + 12 + 2 * i < bytes.size(); ++i)
            text.push_back(char16_t(le16(at + 11 + 2 * i)));
        found.text = toUtf8(text);
        return found;
    }
    return {};
}

// The same batch as TDS 7.1 sends it: no headers before the text.
inline Bytes batch71(const std::string& text) {
    TdsWriter out;
    out.utf16(toUtf16(text));
    return out.data();
}

} // namespace tds::test
