#include "suitedb/Sha256.h"

#include "suitedb/SuiteDb.h"

#include <climits>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace suitedb {

namespace {

[[noreturn]] void cryptoFailed() {
    throw Error("Error interno: la biblioteca criptográfica no pudo calcular el resumen");
}

} // namespace

struct Sha256::Context {
    EVP_MD_CTX* digest = nullptr;
};

Sha256::Sha256() : m_context(new Context) {
    m_context->digest = EVP_MD_CTX_new();
    if (m_context->digest == nullptr || EVP_DigestInit_ex(m_context->digest, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context->digest);
        delete m_context;
        cryptoFailed();
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_context->digest);
    delete m_context;
}

void Sha256::update(std::string_view data) {
    if (EVP_DigestUpdate(m_context->digest, data.data(), data.size()) != 1) {
        cryptoFailed();
    }
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    unsigned length = 0;
    if (EVP_DigestFinal_ex(m_context->digest, digest.data(), &length) != 1 || length != digest.size()) {
        cryptoFailed();
    }
    return digest;
}

Sha256::Digest Sha256::hash(std::string_view data) {
    Sha256 sha;
    sha.update(data);
    return sha.finish();
}

Sha256::Digest Sha256::hmac(std::string_view key, std::string_view message) {
    Digest digest{};
    unsigned length = 0;
    if (key.size() > INT_MAX ||
        HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
             &length) == nullptr ||
        length != digest.size()) {
        cryptoFailed();
    }
    return digest;
}

std::string Sha256::pbkdf2(std::string_view password, std::string_view salt, unsigned iterations,
                           std::size_t length) {
    std::string derived(length, '\0');
    if (password.size() > INT_MAX || salt.size() > INT_MAX || length > INT_MAX || iterations == 0 ||
        iterations > INT_MAX ||
        PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(length),
                          reinterpret_cast<unsigned char*>(derived.data())) != 1) {
        cryptoFailed();
    }
    return derived;
}

std::string Sha256::randomBytes(std::size_t length) {
    std::string bytes(length, '\0');
    if (length > INT_MAX ||
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(length)) != 1) {
        throw Error("Error interno: no se pudieron obtener bytes aleatorios del sistema");
    }
    return bytes;
}

bool Sha256::sameBytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Sha256::toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0f]);
    }
    return hex;
}

} // namespace suitedb
