#pragma once

#include <array>
#include <string>
#include <string_view>

namespace suitedb {

// SHA-256 with HMAC and PBKDF2 on it, as the platform's cryptography library (OpenSSL's
// libcrypto) computes them: all the suite database needs to keep passwords as salted hashes.
class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view data);
    Digest finish();

    static Digest hash(std::string_view data);
    static Digest hmac(std::string_view key, std::string_view message);
    // Derives length bytes from password and salt with PBKDF2-HMAC-SHA256.
    static std::string pbkdf2(std::string_view password, std::string_view salt, unsigned iterations,
                              std::size_t length);
    // length bytes from the system's secure random source.
    static std::string randomBytes(std::size_t length);
    // Compares two texts of equal size in a time that does not depend on where they differ.
    static bool sameBytes(std::string_view a, std::string_view b);
    static std::string toHex(std::string_view bytes);

private:
    struct Context;
    Context* m_context;
};

} // namespace suitedb
