#include "core/settings/SavedPasswordFile.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

#include <wx/strconv.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/ConfigManager.h"
#include "platform/SecretProtector.h"

namespace {

constexpr char kPasswordFileName[] = "Harbell.cfg";
constexpr std::size_t kLegacyBlockSize = 32;
constexpr std::size_t kBlowfishBlock = 8;

std::mutex g_PasswordFileLock;

std::string Block32(const std::string& input)
{
    std::string block = input.substr(0, kLegacyBlockSize);
    block.resize(kLegacyBlockSize, '\0');
    return block;
}

std::string CutAtZero(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

template <class Mode>
std::string RunBlowfish(const std::string& input, const std::string& key)
{
    const std::string block = Block32(input);
    std::string output(kLegacyBlockSize, '\0');
    Mode mode;
    mode.SetKey(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
    mode.ProcessData(reinterpret_cast<CryptoPP::byte*>(output.data()),
                     reinterpret_cast<const CryptoPP::byte*>(block.data()), block.size());
    return output;
}

// The second line's value, or nothing when the file has no second line.
std::optional<std::string> StoredValue(const std::string& content)
{
    const std::size_t firstEnd = content.find('\n');
    if (firstEnd == std::string::npos)
        return std::nullopt;
    std::string line = content.substr(firstEnd + 1);
    const std::size_t lineEnd = line.find('\n');
    if (lineEnd == std::string::npos) {
        if (line.empty())
            return std::nullopt;  // the first line's end was the file's end
    } else {
        line.resize(lineEnd);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    const std::size_t equals = line.find('=');
    return equals == std::string::npos ? line : line.substr(equals + 1);
}

// The older writer cut its ciphertext at the first zero byte and turned LF into CR LF,
// so a stored value may cover only part of the block. Only whole 8-byte blocks
// decipher correctly: the password's end (its zero byte) must lie in one of them, or
// the password read back would be silently wrong.
std::optional<wxString> ReadLegacyValue(const std::string& value, const SavedPasswordOptions& options)
{
    const std::string plain = RunBlowfish<CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Decryption>(value, options.legacyKey);
    const std::size_t intact = (value.size() / kBlowfishBlock) * kBlowfishBlock;
    const std::size_t end = plain.find('\0');
    const std::size_t length = end == std::string::npos ? kLegacyBlockSize : end;
    if (end == std::string::npos ? intact < kLegacyBlockSize : end >= intact)
        return std::nullopt;
    const std::string bytes = plain.substr(0, length);
    if (bytes.empty())
        return std::nullopt;  // no password is no usable password
    const wxString password(bytes.data(), wxCSConv(options.legacyCodePage), bytes.size());
    if (password.empty())
        return std::nullopt;  // not text in that code page
    return password;
}

bool SavePasswordFileUnlocked(const wxString& password)
{
    std::string protectedValue;
    try {
        protectedValue = SecretProtector::Get().Protect(password.utf8_string());
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Can't protect the backup password: %s", error.what()));
        return false;
    }
    const std::string content = "[SavedBackupPassword]\r\nSparseInfo=" + protectedValue + "\r\n";
    return WriteFileAtomically(GetSavedPasswordPath(), content);
}

}  // namespace

wxString GetSavedPasswordPath()
{
    return GetSettingsFolder() + kPasswordFileName;
}

bool SavePasswordFile(const wxString& password)
{
    std::lock_guard lock(g_PasswordFileLock);
    return SavePasswordFileUnlocked(password);
}

bool DeletePasswordFile()
{
    std::lock_guard lock(g_PasswordFileLock);
    std::error_code error;
    std::filesystem::remove(ToFsPath(GetSavedPasswordPath()), error);
    return !error;
}

std::string DecryptString(const std::string& ciphertext, const std::string& key)
{
    return CutAtZero(RunBlowfish<CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Decryption>(ciphertext, key));
}

std::string EncryptString(const std::string& plaintext, const std::string& key)
{
    return CutAtZero(RunBlowfish<CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Encryption>(plaintext, key));
}

bool ConfigManager::LoadEncryptedPassword(const SavedPasswordOptions& options)
{
    std::lock_guard lock(g_PasswordFileLock);
    const wxString path = GetSavedPasswordPath();
    const std::optional<std::string> content = ReadSmallFile(path, 64 * 1024);
    if (!content) {
        HB_LOG_DEBUG(wxString::Format("No saved backup password file \"%s\"", path));
        return false;
    }
    const std::optional<std::string> value = StoredValue(*content);
    if (!value) {
        // Encryption is on but no password is known: backups must not go on with an empty one.
        HB_LOG_DEBUG("The saved backup password file holds no password");
        return false;
    }

    if (value->size() > kLegacyBlockSize) {
        const std::optional<std::string> bytes = SecretProtector::Get().Unprotect(*value);
        if (!bytes) {
            HB_LOG_DEBUG("The saved backup password does not unprotect for this user");
            return false;
        }
        const wxString password = wxString::FromUTF8(*bytes);
        if (password.empty()) {
            HB_LOG_DEBUG("The saved backup password is empty or not text");
            return false;
        }
        SetSetting(SettingKey::EncryptedBackupPassword, password);
        return true;
    }

    std::optional<wxString> password;
    try {
        password = ReadLegacyValue(*value, options);
    } catch (const std::exception& error) {  // a key Blowfish refuses
        HB_LOG_DEBUG(wxString::Format("Can't decipher the saved backup password: %s", error.what()));
        return false;
    }
    if (!password) {
        HB_LOG_DEBUG("The saved backup password in the older form is damaged");
        return false;
    }
    SetSetting(SettingKey::EncryptedBackupPassword, *password);
    // The older form is never kept: replace it by the protected one at once.
    if (!SavePasswordFileUnlocked(*password))
        HB_LOG_DEBUG("Can't rewrite the saved backup password in the protected form");
    return true;
}
