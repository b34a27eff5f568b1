#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// SHA-1 (FIPS 180-4). Local to one task; no shared state.
class Sha1 {
public:
    using Digest = std::array<uint8_t, 20>;

    Sha1() { Reset(); }
    void Reset();
    void Update(const void* data, size_t size);
    // Pads the message and keeps the digest; Update() must not follow until Reset().
    void Finish();
    // The digest of what was fed so far; finishes a copy when Finish() was not called,
    // so the object can still be fed afterwards.
    Digest GetDigest() const;
    std::string ToHex() const;  // 40 lower-case hex digits
    std::string HashText(const std::string& bytes);  // resets, hashes exactly these bytes

private:
    void ProcessBlock(const uint8_t* block);

    uint32_t m_state[5];
    uint8_t m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_length = 0;  // bytes fed
    bool m_finished = false;
};
