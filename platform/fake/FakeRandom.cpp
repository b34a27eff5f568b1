#include "platform/fake/FakeRandom.h"

#include <stdexcept>

FakeRandom::FakeRandom(std::uint64_t seed) : m_generator(seed) {}

void FakeRandom::Fill(void* buffer, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(size);
    if (m_failing)
        throw std::runtime_error("The system's random source failed.");
    auto* out = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < size; ++i) {
        if (!m_scripted.empty()) {
            out[i] = static_cast<unsigned char>(m_scripted.front());
            m_scripted.pop_front();
        } else {
            out[i] = static_cast<unsigned char>(m_generator() >> 56);
        }
    }
}

void FakeRandom::Script(const std::string& bytes)
{
    std::lock_guard lock(m_mutex);
    m_scripted.insert(m_scripted.end(), bytes.begin(), bytes.end());
}

void FakeRandom::SetFailing(bool failing)
{
    std::lock_guard lock(m_mutex);
    m_failing = failing;
}

std::vector<std::size_t> FakeRandom::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
