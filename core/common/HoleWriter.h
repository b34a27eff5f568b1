#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Writes a new file's data in order from `start` on, leaving every block-aligned run of
// zeros of a block or more as a hole: the file reads back byte for byte the same and the
// zeros take no disk. Holds at most one block. The file must hold nothing past `start`
// (a file just created). Any thread; one object per file.
class HoleWriter {
public:
    static constexpr std::size_t kBlock = 4096;

    explicit HoleWriter(int fd, std::uint64_t start = 0) : m_Fd(fd), m_Offset(start), m_End(start) {}

    // False with `error` (an errno value) when the data could not be written.
    bool Write(const void* data, std::size_t size, int& error);
    // Writes what is held and gives the file its size when it ends in a hole.
    bool Finish(int& error);
    std::uint64_t Size() const { return m_Offset + m_HeldSize; }

private:
    bool Blocks(const unsigned char* data, std::size_t size, int& error);  // whole blocks
    bool Put(const unsigned char* data, std::size_t size, int& error);

    int m_Fd;
    std::uint64_t m_Offset;  // where the next block goes
    std::uint64_t m_End;     // the end of what was written
    std::array<unsigned char, kBlock> m_Held{};
    std::size_t m_HeldSize = 0;
};
