/*
 * Computes SHA-256 digests incrementally, and builds HMAC and PBKDF2 on top of them. update feeds
 * bytes through a 64-byte buffer so that compress always sees whole blocks. finish pads the
 * message, reads the state out as the digest and resets the hasher so it can be used again. An
 * HMAC key is turned once into a pair of hashers already fed the padded key, and each HMAC works
 * on copies of them, so PBKDF2 rounds reuse that keyed state. toHex renders any bytes as lowercase
 * hex.
 */
#include "suitedb/Sha256.h"

#include <algorithm>
#include <cstring>

namespace suitedb {

namespace {

// Added in order, one entry per round, in compress; these are the fixed round constants of SHA-256
// and must stay exactly as they are.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The state that every new or reset hasher starts from, as SHA-256 prescribes.
constexpr std::array<std::uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Rotates right; every caller passes an n between 2 and 25, never 0 or 32.
constexpr std::uint32_t rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Views the digest's 32 bytes as text without copying, so they can be fed to update or appended to
// a string; the view lives only as long as the digest does.
std::string_view asText(const Sha256::Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

} // namespace

Sha256::Sha256() : m_state(kInitial) {}

void Sha256::compress(const unsigned char* block) {
    // Expands the block's 16 big-endian words into 64 schedule words, runs 64 rounds on copies of
    // the state, then adds the results back into the state.
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        w[i] = (std::uint32_t(block[i * 4]) << 24) | (std::uint32_t(block[i * 4 + 1]) << 16) |
               (std::uint32_t(block[i * 4 + 2]) << 8) | std::uint32_t(block[i * 4 + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + kRound[i] + w[i];
        const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void Sha256::update(std::string_view data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t size = data.size();
    m_length += size;
    // A partly filled buffer is topped up first so that bytes keep their order. For example, with
    // 60 buffered and 10 new, 4 fill the buffer, it is compressed, and the other 6 go on below.
    if (m_buffered > 0) {
        const std::size_t take = std::min(size, m_buffer.size() - m_buffered);
        std::memcpy(m_buffer.data() + m_buffered, bytes, take);
        m_buffered += take;
        bytes += take;
        size -= take;
        if (m_buffered < m_buffer.size()) {
            return;
        }
        compress(m_buffer.data());
        m_buffered = 0;
    }
    // Whole blocks are compressed straight from the input, without copying.
    while (size >= 64) {
        compress(bytes);
        bytes += 64;
        size -= 64;
    }
    std::memcpy(m_buffer.data(), bytes, size);
    m_buffered = size;
}

Sha256::Digest Sha256::finish() {
    // The length is read before padding, because the padding goes through update and adds to
    // m_length.
    const std::uint64_t bits = m_length * 8;
    const unsigned char pad = 0x80;
    update(std::string_view(reinterpret_cast<const char*>(&pad), 1));
    const char zero[64] = {};
    // Leaves exactly 8 bytes of room in the last block. With 3 bytes hashed, the pad makes 4
    // buffered, 52 zeros make 56, and the length makes 64. With 60 buffered after the pad, 60
    // zeros reach 120, which is one block plus 56.
    const std::size_t zeros = (m_buffered <= 56) ? 56 - m_buffered : 120 - m_buffered;
    update(std::string_view(zero, zeros));
    unsigned char tail[8];
    for (int i = 0; i < 8; ++i) {
        tail[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    update(std::string_view(reinterpret_cast<const char*>(tail), 8));
    Digest digest{};
    // Each state word is written out big-endian; the hasher is then reset to kInitial.
    for (int i = 0; i < 8; ++i) {
        digest[i * 4] = static_cast<unsigned char>(m_state[i] >> 24);
        digest[i * 4 + 1] = static_cast<unsigned char>(m_state[i] >> 16);
        digest[i * 4 + 2] = static_cast<unsigned char>(m_state[i] >> 8);
        digest[i * 4 + 3] = static_cast<unsigned char>(m_state[i]);
    }
    *this = Sha256();
    return digest;
}

Sha256::Digest Sha256::hash(std::string_view data) {
    Sha256 sha;
    sha.update(data);
    return sha.finish();
}

namespace {

// The two keyed states of HMAC, computed once per key so that the PBKDF2 rounds do not
// hash the padded key again on every round.
struct HmacKey {
    Sha256 inner;
    Sha256 outer;
};

HmacKey makeHmacKey(std::string_view key) {
    std::array<unsigned char, 64> block{};
    // Keys longer than a block are hashed first; shorter keys are zero-filled to 64 bytes.
    if (key.size() > block.size()) {
        const Sha256::Digest shortened = Sha256::hash(key);
        std::memcpy(block.data(), shortened.data(), shortened.size());
    } else {
        std::memcpy(block.data(), key.data(), key.size());
    }
    std::array<char, 64> innerPad{};
    std::array<char, 64> outerPad{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        innerPad[i] = static_cast<char>(block[i] ^ 0x36);
        outerPad[i] = static_cast<char>(block[i] ^ 0x5c);
    }
    HmacKey keyed;
    keyed.inner.update(std::string_view(innerPad.data(), innerPad.size()));
    keyed.outer.update(std::string_view(outerPad.data(), outerPad.size()));
    return keyed;
}

Sha256::Digest hmacWith(const HmacKey& key, std::string_view message) {
    // Copies of the keyed states are used so that one HmacKey serves any number of messages.
    Sha256 inner = key.inner;
    inner.update(message);
    const Sha256::Digest innerDigest = inner.finish();
    Sha256 outer = key.outer;
    outer.update(asText(innerDigest));
    return outer.finish();
}

} // namespace

Sha256::Digest Sha256::hmac(std::string_view key, std::string_view message) {
    return hmacWith(makeHmacKey(key), message);
}

std::string Sha256::pbkdf2(std::string_view password, std::string_view salt, unsigned iterations,
                           std::size_t length) {
    const HmacKey key = makeHmacKey(password);
    std::string derived;
    derived.reserve(length);
    // Each block index, counting from 1, yields up to 32 bytes. For example, length 40 takes
    // blocks 1 and 2, with the second cut to 8 bytes; length 0 gives an empty string.
    for (std::uint32_t blockIndex = 1; derived.size() < length; ++blockIndex) {
        std::string first(salt);
        // The block index is appended after the salt, most significant byte first.
        for (int shift = 24; shift >= 0; shift -= 8) {
            first.push_back(static_cast<char>((blockIndex >> shift) & 0xff));
        }
        Digest u = hmacWith(key, first);
        Digest t = u;
        // With iterations 0 or 1 this loop never runs, so each block is the first HMAC alone.
        for (unsigned i = 1; i < iterations; ++i) {
            u = hmacWith(key, asText(u));
            for (std::size_t k = 0; k < t.size(); ++k) {
                t[k] ^= u[k];
            }
        }
        derived.append(asText(t).substr(0, std::min(t.size(), length - derived.size())));
    }
    return derived;
}

// Each byte becomes two lowercase digits, high nibble first: 0x3f gives "3f".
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
