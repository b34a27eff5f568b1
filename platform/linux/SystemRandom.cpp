#include "platform/RandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

void SystemRandom::Fill(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("The system's random source failed.");
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
}

template <>
RandomSource& Service<RandomSource>::Default()
{
    static SystemRandom random;
    return random;
}
