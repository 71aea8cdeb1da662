// The packets of the protocol test server's connections: any stream of bytes is cut into
// messages of at most the limit, each of one packet type, or refused; reading never runs past
// the stream.

#include "FuzzCheck.h"
#include "tds/TdsCodec.h"

#include <cstdint>
#include <cstring>

namespace {

class StreamChannel final : public tds::Channel {
public:
    StreamChannel(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool read(std::uint8_t* data, std::size_t size) override {
        if (size > m_size - m_at)
            return false;
        // A packet of a bare header reads nothing into a payload that may have no buffer yet:
        // memcpy must not be handed its null pointer, even for no bytes.
        if (size == 0)
            return true;
        std::memcpy(data, m_data + m_at, size);
        m_at += size;
        return true;
    }
    bool write(const std::uint8_t*, std::size_t) override { return true; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Limit = 4096;
    StreamChannel channel(data, size);
    std::size_t messages = 0;
    while (const auto message = tds::readMessage(channel, Limit)) {
        fuzzRequire(message->payload.size() <= Limit, "no message passes the limit");
        fuzzRequire(++messages <= size / tds::HeaderSize, "every message takes a packet");
    }
    return 0;
}
