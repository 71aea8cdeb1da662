/*
 * Wraps libcrypto for password storage. Pbkdf2Sha256 gets a PBKDF2 context from pbkdf2Context,
 * describes password, salt, rounds and SHA-256 as an OSSL_PARAM array, and derives the key.
 * RandomBytes fills buffers from RAND_bytes, SameBytes compares digests with CRYPTO_memcmp, and
 * ToHex turns bytes into text. Each libcrypto failure becomes an Error, through cryptoFailed or
 * the error's own message.
 */
#include "suitedb/Crypto.h"

#include "suitedb/OpenSsl.h"
#include "suitedb/SuiteDb.h"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace suitedb::Crypto {

namespace {

// One deleter type covers both object kinds, so each unique_ptr below frees an algorithm or a
// context with its matching free call.
struct KdfFree {
    void operator()(EVP_KDF* kdf) const { SUITEDB_CRYPTO(EVP_KDF_free)(kdf); }
    void operator()(EVP_KDF_CTX* context) const { SUITEDB_CRYPTO(EVP_KDF_CTX_free)(context); }
};

[[noreturn]] void cryptoFailed() {
    throw Error("Error interno: la biblioteca criptográfica no pudo calcular el resumen");
}

// A PBKDF2 derivation context of libcrypto, freed with its algorithm whatever happens.
std::unique_ptr<EVP_KDF_CTX, KdfFree> pbkdf2Context() {
    // The unique_ptr releases the fetched algorithm on every way out of this function, including
    // the throw after EVP_KDF_CTX_new fails.
    const std::unique_ptr<EVP_KDF, KdfFree> kdf(
        SUITEDB_CRYPTO(EVP_KDF_fetch)(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr));
    if (!kdf)
        cryptoFailed();
    std::unique_ptr<EVP_KDF_CTX, KdfFree> context(SUITEDB_CRYPTO(EVP_KDF_CTX_new)(kdf.get()));
    if (!context)
        cryptoFailed();
    return context;
}

} // namespace

std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, unsigned iterations,
                         std::size_t length) {
    // Zero rounds is refused before any libcrypto work and reported like any other derivation
    // failure.
    if (iterations == 0)
        cryptoFailed();
    const auto context = pbkdf2Context();
    // The parameters below hold raw pointers into these locals, so they must stay alive until
    // EVP_KDF_derive returns. A size of 0 for the digest string makes OpenSSL take the length from
    // the terminating zero that std::string provides.
    std::string passwordBytes(password);
    std::string saltBytes(salt);
    std::string digest(OSSL_DIGEST_NAME_SHA2_256);
    uint64_t rounds = iterations;
    // Stored passwords predate any lower limit on salt size, hash size or rounds: 1 checks none.
    int pkcs5Mode = 1;
    const std::array<OSSL_PARAM, 6> parameters{
        SUITEDB_CRYPTO(OSSL_PARAM_construct_octet_string)(OSSL_KDF_PARAM_PASSWORD, passwordBytes.data(),
                                                          passwordBytes.size()),
        SUITEDB_CRYPTO(OSSL_PARAM_construct_octet_string)(OSSL_KDF_PARAM_SALT, saltBytes.data(),
                                                          saltBytes.size()),
        SUITEDB_CRYPTO(OSSL_PARAM_construct_uint64)(OSSL_KDF_PARAM_ITER, &rounds),
        SUITEDB_CRYPTO(OSSL_PARAM_construct_utf8_string)(OSSL_KDF_PARAM_DIGEST, digest.data(), 0),
        SUITEDB_CRYPTO(OSSL_PARAM_construct_int)(OSSL_KDF_PARAM_PKCS5, &pkcs5Mode),
        SUITEDB_CRYPTO(OSSL_PARAM_construct_end)(),
    };
    std::string derived(length, '\0');
    if (SUITEDB_CRYPTO(EVP_KDF_derive)(context.get(), reinterpret_cast<unsigned char*>(derived.data()),
                                       derived.size(), parameters.data()) != 1)
        cryptoFailed();
    return derived;
}

std::string RandomBytes(std::size_t length) {
    std::string bytes(length, '\0');
    // RAND_bytes takes an int count, so a length above INT_MAX is refused before the cast rather
    // than wrapped.
    if (length > INT_MAX || SUITEDB_CRYPTO(RAND_bytes)(reinterpret_cast<unsigned char*>(bytes.data()),
                                                       static_cast<int>(length)) != 1) {
        throw Error("Error interno: no se pudieron obtener bytes aleatorios del sistema");
    }
    return bytes;
}

bool SameBytes(std::string_view a, std::string_view b) {
    // Texts of different lengths return false at once. Only equal-length texts reach
    // CRYPTO_memcmp, whose running time depends on the length alone.
    return a.size() == b.size() && SUITEDB_CRYPTO(CRYPTO_memcmp)(a.data(), b.data(), a.size()) == 0;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Each byte gives its high nibble first, then its low one: 0xA7 becomes "a7". The result is
    // exactly twice the input length.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0f]);
    }
    return hex;
}

} // namespace suitedb::Crypto
