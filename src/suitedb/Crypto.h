#pragma once

#include <string>
#include <string_view>

// What the suite database needs to keep passwords as salted hashes, as the platform's
// cryptography library (OpenSSL's libcrypto) computes it.
namespace suitedb::Crypto {

// Derives `length` bytes from `password` and `salt` with PBKDF2-HMAC-SHA256.
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, unsigned iterations,
                         std::size_t length);
// `length` bytes from the system's secure random source.
std::string RandomBytes(std::size_t length);
// Compares two texts in a time that does not depend on where they differ.
bool SameBytes(std::string_view a, std::string_view b);
// Lower-case hexadecimal, two digits a byte.
std::string ToHex(std::string_view bytes);

} // namespace suitedb::Crypto
