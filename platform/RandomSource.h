#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Service.h"

// Cryptographically secure random bytes (keys, IVs, salts, scratch names).
// Any thread may call it. Fill() throws std::runtime_error only when the kernel
// source fails, which callers treat as fatal for the task at hand.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Fill(void* buffer, std::size_t size) = 0;
    std::string Bytes(std::size_t size)
    {
        std::string out(size, '\0');
        Fill(out.data(), size);
        return out;
    }
    static RandomSource& Get() { return Service<RandomSource>::Get(); }
};

// getrandom(2).
class SystemRandom final : public RandomSource {
public:
    void Fill(void* buffer, std::size_t size) override;
};
