/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 over a hexadecimal salt, and checks a typed password by
 * hashing it again with the stored salt and rounds, then comparing through Crypto::SameBytes. A
 * process-wide list, guarded by one mutex, holds the password and record pairs declared through
 * knownToAll. matches looks in that list before it runs the rounds. matchesNone runs a full check
 * against a fixed record and discards the answer.
 */
#include "suitedb/Password.h"

#include "suitedb/Crypto.h"

#include <mutex>
#include <vector>

namespace suitedb {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Gives the value of one hexadecimal digit in either case, or -1; fromHex treats -1 as the signal
// to keep the whole salt text as it stands.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A salt that is not valid hexadecimal is used as it stands: it still salts the hash.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    if (hex.size() % 2 != 0) {
        return std::string(hex);
    }
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::string(hex);
        }
        // Each pair of digits becomes one byte: "7f" gives 7*16+15 = 127.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

struct KnownPassword {
    std::string password;
    StoredPassword stored;
};

std::mutex knownMutex;
// Built on first use as a function-local static; every read and write goes through knownMutex.
std::vector<KnownPassword>& knownPasswords() {
    static std::vector<KnownPassword> known;
    return known;
}

bool isKnownToAll(std::string_view password, const StoredPassword& stored) {
    const std::lock_guard lock(knownMutex);
    for (const KnownPassword& known : knownPasswords()) {
        // A record counts as known only when its rounds, salt, hash and password all equal one
        // declared pair.
        if (known.stored.iterations == stored.iterations && known.stored.salt == stored.salt &&
            Crypto::SameBytes(known.stored.hash, stored.hash) &&
            Crypto::SameBytes(known.password, password)) {
            return true;
        }
    }
    return false;
}

} // namespace

void Password::knownToAll(std::string_view password, const StoredPassword& stored) {
    const std::lock_guard lock(knownMutex);
    knownPasswords().push_back({std::string(password), stored});
}

StoredPassword Password::protect(std::string_view password) {
    return protect(password, Crypto::ToHex(Crypto::RandomBytes(kSaltBytes)), kIterations);
}

StoredPassword Password::protect(std::string_view password, std::string_view saltHex, unsigned iterations) {
    StoredPassword stored;
    stored.salt = std::string(saltHex);
    // A count of zero is stored and hashed as one round, so rounds 0 and 1 give the same record.
    stored.iterations = iterations == 0 ? 1 : iterations;
    stored.hash =
        Crypto::ToHex(Crypto::Pbkdf2Sha256(password, fromHex(saltHex), stored.iterations, kHashBytes));
    return stored;
}

bool Password::matches(std::string_view password, const StoredPassword& stored) {
    // Checked before the known list, so an oversized count never matches, even for a declared
    // pair.
    if (stored.iterations > kMaxIterations) {
        return false;
    }
    if (isKnownToAll(password, stored)) {
        return true;
    }
    // The stored salt text goes through fromHex just as it did when the record was made, so the
    // same password gives the same hash.
    const std::string candidate = protect(password, stored.salt, stored.iterations).hash;
    return Crypto::SameBytes(candidate, stored.hash);
}

bool Password::matchesNone(std::string_view password) {
    // No hash is ever all zeros: the comparison fails after the same work as a real one.
    static const StoredPassword nobody{"6e2e66d1d39cf540272bb9c6ee560dbd", std::string(2 * kHashBytes, '0'),
                                       kIterations};
    // The result is written to a volatile so the call and its rounds are kept; the answer itself
    // is ignored.
    const volatile bool matched = matches(password, nobody);
    static_cast<void>(matched);
    return false;
}

bool Password::needsUpgrade(const StoredPassword& stored) {
    return stored.iterations < kIterations;
}

} // namespace suitedb
