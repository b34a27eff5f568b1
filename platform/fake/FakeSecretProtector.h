#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/SecretProtector.h"

// A reversible, deterministic stand-in: Base64 of a header naming `user` and the bytes
// masked with a fixed pattern, so the same input always gives the same text, the text is
// always longer than 32 characters and never shows the secret, and a value protected for
// another user does not unprotect. Records every call in order. Any thread.
class FakeSecretProtector final : public SecretProtector {
public:
    struct Call {
        enum class Kind { Protect, Unprotect };
        Kind kind;
        std::string input;
        bool operator==(const Call&) const = default;
    };

    explicit FakeSecretProtector(std::string user = "user");
    std::string Protect(const std::string& bytes) override;  // throws std::runtime_error while failing
    std::optional<std::string> Unprotect(const std::string& text) override;
    void SetFailing(bool failing);  // Protect() acts as when no key can be had
    std::vector<Call> Calls() const;

private:
    std::string Header() const;

    mutable std::mutex m_mutex;
    std::string m_user;
    std::vector<Call> m_calls;
    bool m_failing = false;
};
