#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/RandomSource.h"
#include "platform/Service.h"

// Per-user protection of stored secrets (account tokens and passwords, the saved
// backup password). Protect() turns bytes into Base64 text that only the same user
// on the same machine can turn back; the text is always longer than 32 characters,
// even for empty input. Unprotect() returns nothing for text that is not a protected
// value of this user (callers then take the text as it stands); it never throws.
// Any thread.
class SecretProtector {
public:
    virtual ~SecretProtector() = default;
    virtual std::string Protect(const std::string& bytes) = 0;               // throws std::runtime_error when no key can be had
    virtual std::optional<std::string> Unprotect(const std::string& text) = 0;
    static SecretProtector& Get() { return Service<SecretProtector>::Get(); }
};

// AES-256-GCM under a random 256-bit key kept in a mode-0600 file in the user's
// config folder ($XDG_CONFIG_HOME/Harbell3/.userkey), created on first use.
//
// Protected value: Base64 of "HBP1" + 12-byte random nonce + ciphertext + 16-byte tag,
// with AssociatedData() (the user id and the machine id) authenticated alongside, so a
// value made for another user or on another machine does not unprotect. 32 bytes of
// overhead make the text at least 44 characters long.
//
// The key file is created atomically (a complete temp file linked into place without
// replacing anything), so processes and threads racing on first use all end up with one
// key. A key file that is not a regular file of this user with exactly 32 bytes and no
// group or other permission bits is never used and never replaced: Protect() throws with
// a message that names the file and the fault, and Unprotect() returns nothing. Protect()
// also throws when the folder or the file cannot be created.
class UserKeyProtector final : public SecretProtector {
public:
    // Empty `keyFile`: DefaultKeyFile(), looked up on every call so that a changed
    // environment (tests' sandboxed home) takes effect. `random` is the source of the key
    // and the nonces; null means the kernel's (getrandom), never a test seam's.
    explicit UserKeyProtector(std::string keyFile = {}, RandomSource* random = nullptr);
    std::string Protect(const std::string& bytes) override;
    std::optional<std::string> Unprotect(const std::string& text) override;
    // $XDG_CONFIG_HOME/Harbell3/.userkey when that variable holds an absolute path,
    // otherwise $HOME/.config/Harbell3/.userkey (HOME from the password database when unset).
    static std::string DefaultKeyFile();
    // "HBP1 uid=<uid> machine=<contents of /etc/machine-id, trimmed; empty when unreadable>"
    static std::string AssociatedData();

    static constexpr const char* kMagic = "HBP1";
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;

private:
    std::string KeyFile() const;
    std::string LoadOrCreateKey();
    std::optional<std::string> LoadKey(const std::string& path) const;  // nothing: no file; throws: unusable
    RandomSource& Random();

    std::string m_keyFile;
    RandomSource* m_random;
};
