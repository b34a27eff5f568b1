#include "platform/SecretProtector.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/misc.h>

#include "platform/Base64.h"

namespace {

constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kOverhead = kMagicSize + UserKeyProtector::kNonceSize + UserKeyProtector::kTagSize;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Wipes the key's bytes when it goes out of scope.
struct KeyBytes {
    std::string bytes;
    ~KeyBytes() { CryptoPP::SecureWipeArray(bytes.data(), bytes.size()); }
};

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why)
{
    throw std::runtime_error("The key file that protects saved passwords, " + path + ", " + why);
}

std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Creates every missing folder above `file` with mode 0700: the folder holds a key.
void MakeParentFolders(const std::filesystem::path& file)
{
    std::filesystem::path prefix;
    for (const auto& part : file.parent_path()) {
        prefix /= part;
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            Refuse(file.string(), "cannot be created: its folder " + prefix.string() + " cannot be made (" +
                                      ErrnoText(errno) + ").");
    }
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a new key to a private temp file and puts it in place only when no key file
// exists yet, so a racing creator's key is never replaced. Losing the race is not an error.
void CreateKeyFile(const std::string& path, RandomSource& random)
{
    const std::filesystem::path file(path);
    MakeParentFolders(file);

    std::string temp = (file.parent_path() / (file.filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        Refuse(path, "cannot be created (" + ErrnoText(errno) + ").");

    bool placed = false;
    int error = 0;
    {
        KeyBytes key{random.Bytes(UserKeyProtector::kKeySize)};
        if (fchmod(fd.Get(), 0600) != 0 || !WriteAll(fd.Get(), key.bytes.data(), key.bytes.size()) ||
            fsync(fd.Get()) != 0) {
            error = errno;
        } else if (link(temp.c_str(), path.c_str()) == 0) {
            placed = true;
        } else if (errno == EEXIST) {
            placed = true;  // another thread or process was first; its key is the key
        } else if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0 ||
                   errno == EEXIST) {
            placed = true;  // file systems without hard links
        } else {
            error = errno;
        }
    }
    unlink(temp.c_str());
    if (!placed)
        Refuse(path, "cannot be created (" + ErrnoText(error) + ").");

    FileDescriptor folder(open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        fsync(folder.Get());
}

RandomSource& KernelRandom()
{
    static SystemRandom random;
    return random;
}

std::string ReadMachineId()
{
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    const auto first = id.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return id.substr(first, id.find_last_not_of(" \t\r\n") - first + 1);
}

const CryptoPP::byte* Bytes(const std::string& s)
{
    return reinterpret_cast<const CryptoPP::byte*>(s.data());
}

}  // namespace

UserKeyProtector::UserKeyProtector(std::string keyFile, RandomSource* random)
    : m_keyFile(std::move(keyFile)), m_random(random)
{
}

std::string UserKeyProtector::DefaultKeyFile()
{
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env) {
            home = env;
        } else {
            passwd entry{};
            passwd* found = nullptr;
            std::string buffer(16384, '\0');
            if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
                home = found->pw_dir;
        }
        if (home.empty())
            return {};
        config = std::filesystem::path(home) / ".config";
    }
    return (config / "Harbell3" / ".userkey").string();
}

std::string UserKeyProtector::AssociatedData()
{
    static const std::string machineId = ReadMachineId();
    return std::string(kMagic) + " uid=" + std::to_string(geteuid()) + " machine=" + machineId;
}

std::string UserKeyProtector::KeyFile() const
{
    return m_keyFile.empty() ? DefaultKeyFile() : m_keyFile;
}

RandomSource& UserKeyProtector::Random()
{
    return m_random ? *m_random : KernelRandom();
}

std::optional<std::string> UserKeyProtector::LoadKey(const std::string& path) const
{
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            Refuse(path, "is a symbolic link and is not used.");
        Refuse(path, "cannot be read (" + ErrnoText(errno) + ").");
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0)
        Refuse(path, "cannot be read (" + ErrnoText(errno) + ").");
    if (!S_ISREG(info.st_mode))
        Refuse(path, "is not a regular file and is not used.");
    if (info.st_uid != geteuid())
        Refuse(path, "belongs to another user and is not used.");
    if ((info.st_mode & 077) != 0)
        Refuse(path, "is open to other users (mode " + OctalMode(info.st_mode) +
                         ") and is not used. Restrict it to its owner (chmod 600) if no one else could have "
                         "read it, or remove it; passwords saved with a removed key must be entered again.");
    if (info.st_size != static_cast<off_t>(kKeySize))
        Refuse(path, "holds " + std::to_string(info.st_size) + " bytes instead of " + std::to_string(kKeySize) +
                         " and is not used; it is damaged.");

    std::string key(kKeySize, '\0');
    std::size_t got = 0;
    while (got < kKeySize) {
        const ssize_t n = read(fd.Get(), key.data() + got, kKeySize - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Refuse(path, "cannot be read completely.");
        got += static_cast<std::size_t>(n);
    }
    return key;
}

std::string UserKeyProtector::LoadOrCreateKey()
{
    const std::string path = KeyFile();
    if (path.empty())
        throw std::runtime_error("No folder for the key that protects saved passwords: HOME is not set.");
    if (auto key = LoadKey(path))
        return std::move(*key);
    CreateKeyFile(path, Random());
    if (auto key = LoadKey(path))
        return std::move(*key);
    Refuse(path, "vanished right after it was created.");
}

std::string UserKeyProtector::Protect(const std::string& bytes)
{
    KeyBytes key{LoadOrCreateKey()};
    const std::string nonce = Random().Bytes(kNonceSize);
    const std::string aad = AssociatedData();

    std::string blob(kOverhead + bytes.size(), '\0');
    auto* out = reinterpret_cast<CryptoPP::byte*>(blob.data());
    std::memcpy(out, kMagic, kMagicSize);
    std::memcpy(out + kMagicSize, nonce.data(), kNonceSize);
    CryptoPP::byte* cipher = out + kMagicSize + kNonceSize;
    CryptoPP::byte* tag = cipher + bytes.size();

    CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
    gcm.SetKeyWithIV(Bytes(key.bytes), kKeySize, Bytes(nonce), kNonceSize);
    gcm.EncryptAndAuthenticate(cipher, tag, kTagSize, Bytes(nonce), static_cast<int>(kNonceSize), Bytes(aad),
                               aad.size(), Bytes(bytes), bytes.size());
    return platform::EncodeBase64(blob);
}

std::optional<std::string> UserKeyProtector::Unprotect(const std::string& text)
{
    try {
        const auto blob = platform::DecodeBase64(text);
        if (!blob || blob->size() < kOverhead || blob->compare(0, kMagicSize, kMagic) != 0)
            return std::nullopt;
        const std::string path = KeyFile();
        if (path.empty())
            return std::nullopt;
        auto loaded = LoadKey(path);
        if (!loaded)
            return std::nullopt;
        KeyBytes key{std::move(*loaded)};
        const std::string aad = AssociatedData();

        const auto* in = reinterpret_cast<const CryptoPP::byte*>(blob->data());
        const CryptoPP::byte* nonce = in + kMagicSize;
        const CryptoPP::byte* cipher = nonce + kNonceSize;
        const std::size_t cipherSize = blob->size() - kOverhead;
        const CryptoPP::byte* tag = cipher + cipherSize;

        std::string plain(cipherSize, '\0');
        CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
        gcm.SetKeyWithIV(Bytes(key.bytes), kKeySize, nonce, kNonceSize);
        if (!gcm.DecryptAndVerify(reinterpret_cast<CryptoPP::byte*>(plain.data()), tag, kTagSize, nonce,
                                  static_cast<int>(kNonceSize), Bytes(aad), aad.size(), cipher, cipherSize))
            return std::nullopt;
        return plain;
    } catch (const std::exception&) {
        // An unusable key file: Protect() reports it; here the value simply does not unprotect.
        return std::nullopt;
    }
}

template <>
SecretProtector& Service<SecretProtector>::Default()
{
    static UserKeyProtector protector;
    return protector;
}
