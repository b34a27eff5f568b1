#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Overwrites memory in a way the compiler may not drop as a dead store.
void SecureWipe(void* data, std::size_t size);

// Bytes of a key or password, wiped when the buffer goes away.
class SecretBuffer {
public:
    SecretBuffer() = default;
    explicit SecretBuffer(std::size_t size) : m_bytes(size) {}
    ~SecretBuffer() { Clear(); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    std::uint8_t* Data() { return m_bytes.data(); }
    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    void Append(std::uint8_t byte);  // never leaves an unwiped copy behind when it grows
    void Clear();

private:
    std::vector<std::uint8_t> m_bytes;
};
