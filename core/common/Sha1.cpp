#include "core/common/Sha1.h"

#include <algorithm>
#include <cstring>

#include "core/common/ByteOrder.h"

namespace {

inline uint32_t Rotl(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

}  // namespace

void Sha1::Reset()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_state[4] = 0xC3D2E1F0;
    m_buffered = 0;
    m_length = 0;
    m_finished = false;
}

void Sha1::ProcessBlock(const uint8_t* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBe32(block + 4 * i);
    for (int i = 16; i < 80; ++i)
        w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
    auto step = [&](uint32_t f, uint32_t k, uint32_t word) {
        const uint32_t t = Rotl(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        step((b & c) | (~b & d), 0x5A827999, w[i]);
    for (int i = 20; i < 40; ++i)
        step(b ^ c ^ d, 0x6ED9EBA1, w[i]);
    for (int i = 40; i < 60; ++i)
        step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[i]);
    for (int i = 60; i < 80; ++i)
        step(b ^ c ^ d, 0xCA62C1D6, w[i]);
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
}

void Sha1::Update(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_length += size;
    if (m_buffered > 0) {
        const size_t take = std::min(size, sizeof m_buffer - m_buffered);
        std::memcpy(m_buffer + m_buffered, bytes, take);
        m_buffered += take;
        bytes += take;
        size -= take;
        if (m_buffered < sizeof m_buffer)
            return;
        ProcessBlock(m_buffer);
        m_buffered = 0;
    }
    for (; size >= 64; bytes += 64, size -= 64)
        ProcessBlock(bytes);
    std::memcpy(m_buffer, bytes, size);
    m_buffered = size;
}

void Sha1::Finish()
{
    if (m_finished)
        return;
    const uint64_t bits = m_length * 8;
    uint8_t padding[72] = {0x80};
    const size_t padLength = (m_buffered < 56 ? 56 : 120) - m_buffered;
    for (int i = 0; i < 8; ++i)
        padding[padLength + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(padding, padLength + 8);
    m_finished = true;
}

Sha1::Digest Sha1::GetDigest() const
{
    Sha1 finished = *this;
    finished.Finish();
    Digest digest;
    for (int i = 0; i < 5; ++i) {
        digest[4 * i] = static_cast<uint8_t>(finished.m_state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(finished.m_state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(finished.m_state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(finished.m_state[i]);
    }
    return digest;
}

std::string Sha1::ToHex() const
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(40);
    for (uint8_t byte : GetDigest()) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string Sha1::HashText(const std::string& bytes)
{
    Reset();
    Update(bytes.data(), bytes.size());
    return ToHex();
}
