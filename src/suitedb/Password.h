#pragma once

#include <string>
#include <string_view>

namespace suitedb {

// A password as the suite keeps it: PBKDF2-HMAC-SHA256 of the password with a random salt and
// the number of rounds it was made with. Salt and hash are hexadecimal texts; the clear password
// is never stored. A hash made with fewer rounds than kIterations is still accepted, and is
// made again with kIterations at the user's next successful login (needsUpgrade).
struct StoredPassword {
    std::string salt;
    std::string hash;
    unsigned iterations = 0;
};

class Password {
public:
    // The rounds current guidance asks for PBKDF2-HMAC-SHA256.
    static constexpr unsigned kIterations = 600000;
    // A stored count above this is taken for a damaged row: it never matches, and no login
    // spends minutes on it.
    static constexpr unsigned kMaxIterations = 10000000;

    // Hashes password with a fresh random salt and kIterations rounds.
    static StoredPassword protect(std::string_view password);
    // Hashes password with the given hexadecimal salt.
    static StoredPassword protect(std::string_view password, std::string_view saltHex, unsigned iterations);
    // True when password is the one stored (compared in constant time).
    static bool matches(std::string_view password, const StoredPassword& stored);
    // Spends the time of checking a password against a stored hash of kIterations rounds and
    // answers false: a login of an unknown user takes as long as one of a known user.
    static bool matchesNone(std::string_view password);
    // Whether a stored hash was made with fewer rounds than kIterations.
    static bool needsUpgrade(const StoredPassword& stored);

    // Declares stored to be the hash of a password everybody knows (the demo users' own, printed
    // in the README): matches() then accepts that password for that very hash without the
    // rounds. A wrong password still costs the full rounds. For the rest of the process.
    static void knownToAll(std::string_view password, const StoredPassword& stored);
};

} // namespace suitedb
