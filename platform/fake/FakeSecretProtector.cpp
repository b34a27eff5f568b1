#include "platform/fake/FakeSecretProtector.h"

#include <stdexcept>

#include "platform/Base64.h"

namespace {

std::string Mask(std::string bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ static_cast<char>(0x5A + i * 7));
    return bytes;
}

}  // namespace

FakeSecretProtector::FakeSecretProtector(std::string user) : m_user(std::move(user)) {}

std::string FakeSecretProtector::Header() const
{
    return "harbell-fake-protected-for:" + m_user + "\n";
}

std::string FakeSecretProtector::Protect(const std::string& bytes)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({Call::Kind::Protect, bytes});
    if (m_failing)
        throw std::runtime_error("No key for protecting secrets (fake failure).");
    return platform::EncodeBase64(Header() + Mask(bytes));
}

std::optional<std::string> FakeSecretProtector::Unprotect(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({Call::Kind::Unprotect, text});
    const auto blob = platform::DecodeBase64(text);
    const std::string header = Header();
    if (!blob || blob->compare(0, header.size(), header) != 0)
        return std::nullopt;
    return Mask(blob->substr(header.size()));
}

void FakeSecretProtector::SetFailing(bool failing)
{
    std::lock_guard lock(m_mutex);
    m_failing = failing;
}

std::vector<FakeSecretProtector::Call> FakeSecretProtector::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}
