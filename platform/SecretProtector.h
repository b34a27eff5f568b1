#pragma once

#include <optional>
#include <string>

#include "platform/Service.h"

// Per-user protection of stored secrets (account tokens and passwords, the saved
// backup password). Protect() turns bytes into Base64 text that only the same user
// on the same machine can turn back; the text is always longer than 32 characters,
// even for empty input. Unprotect() returns nothing for text that is not a protected
// value of this user (callers then take the text as it stands). Any thread.
class SecretProtector {
public:
    virtual ~SecretProtector() = default;
    virtual std::string Protect(const std::string& bytes) = 0;               // throws std::runtime_error when no key can be had
    virtual std::optional<std::string> Unprotect(const std::string& text) = 0;
    static SecretProtector& Get() { return Service<SecretProtector>::Get(); }
};

// AES-256-GCM under a random 256-bit key kept in a mode-0600 file in the user's
// config folder ($XDG_CONFIG_HOME/Harbell3/.userkey), created on first use.
class UserKeyProtector final : public SecretProtector {
public:
    explicit UserKeyProtector(std::string keyFile = {});  // empty: the default location
    std::string Protect(const std::string& bytes) override;
    std::optional<std::string> Unprotect(const std::string& text) override;
    static std::string DefaultKeyFile();

private:
    std::string LoadOrCreateKey();
    std::string m_keyFile;
};
