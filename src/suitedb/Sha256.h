#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace suitedb {

// SHA-256 (FIPS 180-4), with HMAC (RFC 2104) and PBKDF2 (RFC 8018) built on it: all the
// cryptography the suite database needs to keep passwords as salted hashes.
class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    Sha256();
    void update(std::string_view data);
    Digest finish();

    static Digest hash(std::string_view data);
    static Digest hmac(std::string_view key, std::string_view message);
    // Derives length bytes from password and salt with PBKDF2-HMAC-SHA256.
    static std::string pbkdf2(std::string_view password, std::string_view salt, unsigned iterations,
                              std::size_t length);
    static std::string toHex(std::string_view bytes);

private:
    void compress(const unsigned char* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<unsigned char, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

} // namespace suitedb
