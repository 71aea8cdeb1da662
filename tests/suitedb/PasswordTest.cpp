#include "suitedb/Sha256.h"

#include "suitedb/Password.h"

#include <gtest/gtest.h>

using suitedb::Password;
using suitedb::Sha256;

namespace {

std::string hex(const Sha256::Digest& digest) {
    return Sha256::toHex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

struct HashCase {
    std::string message;
    const char* digest;
};

class Sha256Vectors : public ::testing::TestWithParam<HashCase> {};

TEST_P(Sha256Vectors, MatchesTheStandardDigest) {
    EXPECT_EQ(hex(Sha256::hash(GetParam().message)), GetParam().digest);
}

// FIPS 180-4 examples, plus the padding edges at 55, 56 and 64 bytes.
INSTANTIATE_TEST_SUITE_P(
    Fips, Sha256Vectors,
    ::testing::Values(
        HashCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        HashCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        HashCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                 "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        HashCase{std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        HashCase{std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        HashCase{std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        HashCase{std::string(1000000, 'a'),
                 "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}));

TEST(Sha256, PiecewiseUpdatesGiveTheSameDigest) {
    const std::string message(1000, 'x');
    Sha256 sha;
    for (std::size_t i = 0; i < message.size(); i += 7) {
        sha.update(std::string_view(message).substr(i, 7));
    }
    EXPECT_EQ(hex(sha.finish()), hex(Sha256::hash(message)));
}

// RFC 4231 test cases 1, 2 and 6 (a key longer than the block).
TEST(Sha256, HmacVectors) {
    EXPECT_EQ(hex(Sha256::hmac(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hex(Sha256::hmac("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(
        hex(Sha256::hmac(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
        "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// RFC 7914 section 11 and the usual 4096-round vector.
TEST(Sha256, Pbkdf2Vectors) {
    EXPECT_EQ(Sha256::toHex(Sha256::pbkdf2("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(Sha256::toHex(Sha256::pbkdf2("password", "salt", 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(Password, StoredFormIsPbkdf2OfTheSaltBytes) {
    const auto stored = Password::protect("demo", "00112233445566778899aabbccddeeff", 10000);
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
    EXPECT_FALSE(Password::matches("secreta 1", first));
    EXPECT_FALSE(Password::matches("Secreta 1 ", first));
    EXPECT_FALSE(Password::matches("", first));
}

} // namespace
