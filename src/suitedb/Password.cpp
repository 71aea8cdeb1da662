#include "suitedb/Password.h"

#include "suitedb/Sha256.h"

#include <random>

namespace suitedb {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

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
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

} // namespace

StoredPassword Password::protect(std::string_view password) {
    std::random_device device;
    std::string salt;
    while (salt.size() < kSaltBytes) {
        const unsigned word = device();
        for (int i = 0; i < 4 && salt.size() < kSaltBytes; ++i) {
            salt.push_back(static_cast<char>((word >> (8 * i)) & 0xff));
        }
    }
    return protect(password, Sha256::toHex(salt), kIterations);
}

StoredPassword Password::protect(std::string_view password, std::string_view saltHex, unsigned iterations) {
    StoredPassword stored;
    stored.salt = std::string(saltHex);
    stored.iterations = iterations == 0 ? 1 : iterations;
    stored.hash = Sha256::toHex(Sha256::pbkdf2(password, fromHex(saltHex), stored.iterations, kHashBytes));
    return stored;
}

bool Password::matches(std::string_view password, const StoredPassword& stored) {
    const std::string candidate = protect(password, stored.salt, stored.iterations).hash;
    if (candidate.size() != stored.hash.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < candidate.size(); ++i) {
        difference |= static_cast<unsigned char>(candidate[i] ^ stored.hash[i]);
    }
    return difference == 0;
}

} // namespace suitedb
