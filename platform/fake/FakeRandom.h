#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/RandomSource.h"

// Deterministic bytes: scripted bytes first, in order, then a stream seeded by `seed`
// (std::mt19937_64, so the same on every platform). Records the size of every request.
// Any thread.
class FakeRandom final : public RandomSource {
public:
    explicit FakeRandom(std::uint64_t seed = 1);
    void Fill(void* buffer, std::size_t size) override;  // throws std::runtime_error while failing
    void Script(const std::string& bytes);
    void SetFailing(bool failing);  // acts like a failing kernel source
    std::vector<std::size_t> Requests() const;

private:
    mutable std::mutex m_mutex;
    std::mt19937_64 m_generator;
    std::deque<char> m_scripted;
    std::vector<std::size_t> m_requests;
    bool m_failing = false;
};
