#pragma once

#include <string>
#include <string_view>

namespace suitedb {

// A password as the suite keeps it: PBKDF2-HMAC-SHA256 of the password with a random salt.
// Salt and hash are hexadecimal texts; the clear password is never stored.
struct StoredPassword {
    std::string salt;
    std::string hash;
    unsigned iterations = 0;
};

class Password {
public:
    // Enough rounds to make guessing from a copied database costly while a login stays a
    // matter of milliseconds.
    static constexpr unsigned kIterations = 10000;

    // Hashes password with a fresh random salt.
    static StoredPassword protect(std::string_view password);
    // Hashes password with the given hexadecimal salt.
    static StoredPassword protect(std::string_view password, std::string_view saltHex, unsigned iterations);
    // True when password is the one stored (compared in constant time).
    static bool matches(std::string_view password, const StoredPassword& stored);
};

} // namespace suitedb
