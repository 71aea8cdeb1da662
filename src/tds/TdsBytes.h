#pragma once

// Little-endian fields of a client's message, read where the caller has checked they lie inside
// it; shared by the readers of the login, the batch and the remote procedure call.

#include "tds/TdsCodec.h"

#include <optional>
#include <string>

namespace tds {

inline std::uint16_t le16(const Bytes& bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) |
           (std::uint32_t(bytes[at + 2]) << 16) | (std::uint32_t(bytes[at + 3]) << 24);
}

// `characters` UTF-16LE code units from `at`.
inline std::u16string utf16At(const Bytes& bytes, std::size_t at, std::size_t characters) {
    std::u16string text;
    text.reserve(characters);
    for (std::size_t i = 0; i < characters; ++i)
        text.push_back(char16_t(le16(bytes, at + 2 * i)));
    return text;
}

// From TDS 7.2 a request opens with its headers (a total length, then the headers); where the
// request itself starts, or nothing when the headers do not fit the message.
inline std::optional<std::size_t> requestStart(const Bytes& payload, std::uint32_t version) {
    if (version < Tds72)
        return 0;
    if (payload.size() < 4)
        return std::nullopt;
    const std::size_t at = le32(payload, 0);
    if (at < 4 || at > payload.size())
        return std::nullopt;
    return at;
}

} // namespace tds
