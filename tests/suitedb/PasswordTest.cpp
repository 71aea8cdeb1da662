/*
 * Pins suitedb::Crypto's PBKDF2-SHA256 and its hex output to fixed vectors. It then checks that
 * Password::protect gives a fixed hash for a fixed salt and round count, that fresh calls draw
 * different salts, and that only the exact password matches.
 */
#include "suitedb/Password.h"

#include "suitedb/Crypto.h"

#include <gtest/gtest.h>

using suitedb::Password;
namespace Crypto = suitedb::Crypto;

namespace {

// RFC 7914 section 11 and the usual 4096-round vector.
TEST(Crypto, Pbkdf2Vectors) {
    // The last argument is the output length in bytes, so 64 bytes give 128 hex characters.
    EXPECT_EQ(Crypto::ToHex(Crypto::Pbkdf2Sha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(Crypto::ToHex(Crypto::Pbkdf2Sha256("password", "salt", 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(Password, StoredFormIsPbkdf2OfTheSaltBytes) {
    const auto stored = Password::protect("demo", "00112233445566778899aabbccddeeff", 10000);
    // A fixed salt and 10000 rounds pin the stored hash, so any change in how the salt is used
    // shows up here.
    EXPECT_EQ(stored.hash, "0261e6efed2289c317f7f4e74f6aaec56c00ce3fbbc913ec331503a06d236ad0");
}

TEST(Password, FreshSaltsDifferAndOnlyTheRightPasswordMatches) {
    const auto first = Password::protect("Secreta 1");
    const auto second = Password::protect("Secreta 1");
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.hash, second.hash);
    EXPECT_EQ(first.iterations, Password::kIterations);
    EXPECT_EQ(first.hash.find("Secreta"), std::string::npos);
    EXPECT_TRUE(Password::matches("Secreta 1", first));
    EXPECT_TRUE(Password::matches("Secreta 1", second));
    // Matching is exact: a change of case, a trailing space or an empty password all fail.
    EXPECT_FALSE(Password::matches("secreta 1", first));
    EXPECT_FALSE(Password::matches("Secreta 1 ", first));
    EXPECT_FALSE(Password::matches("", first));
}

} // namespace
