#include "core/crypto/AESCryptWorkerThreads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <exception>
#include <memory>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/common/DebugLog.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/crypto/Aes.h"
#include "core/crypto/AtomicFileWriter.h"
#include "core/crypto/HmacSha256.h"
#include "core/crypto/Sha256.h"
#include "platform/RandomSource.h"

namespace {

constexpr std::size_t kChunk = 1 << 20;  // bounded memory, and few enough calls that per-call costs vanish
constexpr int kKeyIterations = 8192;
constexpr std::size_t kBlock = 16;
constexpr std::size_t kMac = 32;
constexpr const char* kEncryptWhere = "AESCryptWorkerThreads::AESEncryptFile";
constexpr const char* kDecryptWhere = "AESCryptWorkerThreads::AESDecryptFile";

AesCryptStatus Fail(AesCryptError code, const char* where, int line, const wxString& diagnostic,
                    const wxString& message = {})
{
    LogDebugLine(diagnostic, where, line);
    return AesCryptStatus::Failure(code, wxString::Format("%s in %s, Line: %d", diagnostic, where, line), message);
}

#define HB_FAIL(code, where, ...) Fail((code), (where), __LINE__, __VA_ARGS__)

bool Cancelled(const AesCryptOptions& options)
{
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

bool SameMac(const std::uint8_t* a, const std::uint8_t* b)
{
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < kMac; ++i)
        diff |= a[i] ^ b[i];
    return diff == 0;
}

// Every secret of one call lives here and is wiped however the call ends.
struct Secrets {
    AesContext aes;
    HmacSha256Context hmac;
    std::uint8_t passwordKey[32];
    std::uint8_t contentIvKey[48];  // content IV, then content key
    std::uint8_t chain[16];
    ~Secrets() { SecureWipe(this, sizeof *this); }
};

// One 16-byte random value: the first half of SHA-256 over 256 draws of 32 bytes.
void RandomPiece(std::uint8_t out[16])
{
    Sha256Context sha;
    Sha256Starts(sha);
    std::uint8_t draw[32];
    for (int i = 0; i < 256; ++i) {
        std::memset(draw, 0, sizeof draw);
        RandomSource::Get().Fill(draw, sizeof draw);
        Sha256Update(sha, draw, sizeof draw);
    }
    std::uint8_t digest[32];
    Sha256Finish(sha, digest);
    std::memcpy(out, digest, 16);
    SecureWipe(digest, sizeof digest);
    SecureWipe(draw, sizeof draw);
    SecureWipe(&sha, sizeof sha);
}

void DeriveKey(const std::uint8_t iv[16], const std::uint8_t* password, std::size_t passwordBytes,
               std::uint8_t key[32])
{
    std::memset(key, 0, 32);
    std::memcpy(key, iv, 16);
    Sha256Context sha;
    for (int i = 0; i < kKeyIterations; ++i) {
        Sha256Starts(sha);
        Sha256Update(sha, key, 32);
        Sha256Update(sha, password, passwordBytes);
        Sha256Finish(sha, key);
    }
    SecureWipe(&sha, sizeof sha);
}

// Buffers sized once per call; the content is processed in place.
struct Buffer {
    explicit Buffer(std::size_t size) : data(new std::uint8_t[size]), size(size) {}
    ~Buffer() { SecureWipe(data.get(), size); }
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size;
};

class FileReader final : public AesCryptReader {
public:
    explicit FileReader(int fd) : m_fd(fd) {}
    ~FileReader() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    std::ptrdiff_t Read(void* data, std::size_t size) override
    {
        auto* p = static_cast<char*>(data);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(m_fd, p + got, size - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return static_cast<std::ptrdiff_t>(got);
    }

private:
    int m_fd;
};

// A new file written in place: created exclusively (a taken name or a link fails),
// synced and closed by Commit, removed by Discard. Same calls as AtomicFileWriter.
class NewFileWriter {
public:
    NewFileWriter() = default;
    ~NewFileWriter() { Discard(); }
    NewFileWriter(const NewFileWriter&) = delete;
    NewFileWriter& operator=(const NewFileWriter&) = delete;

    bool Open(const wxString& path)
    {
        m_fd = ::open(ToFsPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_errno = errno;
            return false;
        }
        m_path = path;
        return true;
    }
    bool Write(const void* data, std::size_t size)
    {
        if (m_fd < 0)
            return false;
        if (WriteFull(m_fd, data, size))
            return true;
        m_errno = errno;
        return false;
    }
    bool Commit()
    {
        if (m_fd < 0)
            return false;
        const bool synced = ::fsync(m_fd) == 0 || errno == EINVAL;
        if (!synced)
            m_errno = errno;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && synced)
            m_errno = errno;
        if (m_errno != 0) {
            Discard();
            return false;
        }
        m_path.clear();
        return true;
    }
    void Discard()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_path.empty()) {
            ::unlink(ToFsPath(m_path).c_str());
            m_path.clear();
        }
    }
    wxString LastError() const { return wxSysErrorMsgStr(static_cast<unsigned long>(m_errno)); }

private:
    int m_fd = -1;
    int m_errno = 0;
    wxString m_path;
};

template <typename File>
class FileWriter final : public AesCryptWriter {
public:
    explicit FileWriter(File& file) : m_file(file) {}
    bool Write(const void* data, std::size_t size) override { return m_file.Write(data, size); }

private:
    File& m_file;
};

int OpenInput(const wxString& path)
{
    return ::open(ToFsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
}

enum class Direction { Encrypt, Decrypt };

template <typename File>
AesCryptStatus RunOnFiles(Direction direction, const wxString& inputPath, const wxString& outputPath,
                          const wxString& password, const AesCryptOptions& options)
{
    const char* where = direction == Direction::Encrypt ? "AESCryptWorkerThreads::DoEncryptFile"
                                                        : "AESCryptWorkerThreads::DoDecryptFile";
    const int fd = OpenInput(inputPath);
    if (fd < 0) {
        const wxString reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
        const wxString diagnostic = direction == Direction::Encrypt
                                        ? wxString::Format("Error opening input file :%s", inputPath)
                                        : wxString::Format("Error opening input file %s :", inputPath);
        AesCryptStatus status = HB_FAIL(AesCryptError::InputError, where, diagnostic,
                                        wxString::Format(_("Cannot open %s: %s"), inputPath, reason));
        status.reason = reason;
        return status;
    }
    FileReader reader(fd);

    File file;
    if (!file.Open(outputPath)) {
        const wxString diagnostic = direction == Direction::Encrypt
                                        ? wxString::Format("Error opening output file:%s", outputPath)
                                        : wxString::Format("Error opening output file %s :", outputPath);
        AesCryptStatus status = HB_FAIL(AesCryptError::OutputError, where, diagnostic,
                                        wxString::Format(_("Cannot create %s: %s"), outputPath, file.LastError()));
        status.reason = file.LastError();
        return status;
    }
    FileWriter<File> writer(file);

    SecretBuffer utf16;
    AESCryptWorkerThreads::PasswordToUtf16Le(password, utf16);
    const std::size_t units = utf16.Size() / 2;
    AesCryptStatus status =
        direction == Direction::Encrypt
            ? AESCryptWorkerThreads::AESEncryptFile(reader, writer, utf16.Data(), units, options)
            : AESCryptWorkerThreads::AESDecryptFile(reader, writer, utf16.Data(), units, options);
    utf16.Clear();

    if (!status.Ok()) {
        file.Discard();
        if (status.code == AesCryptError::OutputError) {
            status.reason = file.LastError();
            status.message = wxString::Format(_("Cannot write %s: %s"), outputPath, status.reason);
        }
        return status;
    }
    if (!file.Commit()) {
        status = HB_FAIL(AesCryptError::OutputError, where,
                         wxString::Format("Error: Could not complete the output file %s", outputPath),
                         wxString::Format(_("Cannot write %s: %s"), outputPath, file.LastError()));
        status.reason = file.LastError();
    }
    return status;
}

}  // namespace

void AESCryptWorkerThreads::PasswordToUtf16Le(const wxString& password, SecretBuffer& out)
{
    out.Clear();
    auto put = [&](std::uint32_t unit) {
        out.Append(static_cast<std::uint8_t>(unit & 0xFF));
        out.Append(static_cast<std::uint8_t>(unit >> 8));
    };
    for (wxString::const_iterator it = password.begin(); it != password.end(); ++it) {
        const std::uint32_t c = static_cast<std::uint32_t>((*it).GetValue());
        if (c >= 0x10000 && c <= 0x10FFFF) {
            const std::uint32_t v = c - 0x10000;
            put(0xD800 | (v >> 10));
            put(0xDC00 | (v & 0x3FF));
        } else {
            put(c & 0xFFFF);
        }
    }
}

AesCryptStatus AESCryptWorkerThreads::DoEncryptFile(const wxString& inputPath, const wxString& password,
                                                    const AesCryptOptions& options)
{
    return EncryptFile(inputPath, inputPath + ".aes", password, options);
}

AesCryptStatus AESCryptWorkerThreads::DoDecryptFile(const wxString& inputPath, const wxString& password,
                                                    const AesCryptOptions& options)
{
    // Dropping four characters of any other name would overwrite an unrelated file.
    if (!inputPath.EndsWith(".aes") || inputPath.length() <= 4)
        return HB_FAIL(AesCryptError::NotEncrypted, "AESCryptWorkerThreads::DoDecryptFile",
                       wxString::Format("Error: Input file name does not end in .aes: %s", inputPath));
    return DecryptFile(inputPath, inputPath.Left(inputPath.length() - 4), password, options);
}

AesCryptStatus AESCryptWorkerThreads::EncryptFile(const wxString& inputPath, const wxString& outputPath,
                                                  const wxString& password, const AesCryptOptions& options)
{
    return RunOnFiles<AtomicFileWriter>(Direction::Encrypt, inputPath, outputPath, password, options);
}

AesCryptStatus AESCryptWorkerThreads::EncryptToNewFile(const wxString& inputPath, const wxString& outputPath,
                                                       const wxString& password, const AesCryptOptions& options)
{
    return RunOnFiles<NewFileWriter>(Direction::Encrypt, inputPath, outputPath, password, options);
}

AesCryptStatus AESCryptWorkerThreads::DecryptFile(const wxString& inputPath, const wxString& outputPath,
                                                  const wxString& password, const AesCryptOptions& options)
{
    return RunOnFiles<AtomicFileWriter>(Direction::Decrypt, inputPath, outputPath, password, options);
}

AesCryptStatus AESCryptWorkerThreads::AESEncryptFile(AesCryptReader& input, AesCryptWriter& output,
                                                     const std::uint8_t* password, std::size_t passwordUnits,
                                                     const AesCryptOptions& options)
{
    const char* where = kEncryptWhere;
    Secrets s;
    std::uint8_t fileIv[16];

    try {
        for (int piece = 0; piece < 3; ++piece)
            RandomPiece(s.contentIvKey + 16 * piece);
    } catch (const std::exception&) {
        return HB_FAIL(AesCryptError::RandomFailed, where, "The system is unable to generate random digits");
    }

    const std::uint8_t header[5] = {'A', 'E', 'S', 2, 0};
    if (!output.Write(header, sizeof header))
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not write out header data");

    const std::string creator = wxString::Format("%s %s", "Harbell For Windows", "v3").utf8_string();
    static const char kCreatedBy[] = "CREATED_BY";  // written with its terminating zero
    const std::size_t firstLength = sizeof kCreatedBy + creator.size();
    const std::uint8_t firstLengthBytes[2] = {static_cast<std::uint8_t>(firstLength >> 8),
                                              static_cast<std::uint8_t>(firstLength & 0xFF)};
    const std::uint8_t containerLength[2] = {0x00, 0x80};
    const std::uint8_t container[128] = {};
    const std::uint8_t endMarker[2] = {0x00, 0x00};
    const struct {
        const void* data;
        std::size_t size;
    } tags[] = {{firstLengthBytes, 2}, {kCreatedBy, sizeof kCreatedBy}, {creator.data(), creator.size()},
                {containerLength, 2},  {container, sizeof container},   {endMarker, 2}};
    for (std::size_t i = 0; i < sizeof tags / sizeof tags[0]; ++i) {
        if (!output.Write(tags[i].data, tags[i].size))
            return HB_FAIL(AesCryptError::OutputError, where,
                           wxString::Format("Error: Could not write tag to AES file (%d)", static_cast<int>(i + 1)));
    }

    try {
        RandomPiece(fileIv);
    } catch (const std::exception&) {
        return HB_FAIL(AesCryptError::RandomFailed, where, "The system is unable to generate random digits");
    }
    if (!output.Write(fileIv, sizeof fileIv))
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not write out initialization vector");

    DeriveKey(fileIv, password, passwordUnits * 2, s.passwordKey);
    AesSetKey(s.aes, s.passwordKey);
    HmacSha256Starts(s.hmac, s.passwordKey, sizeof s.passwordKey);

    std::uint8_t keyBlock[48];
    std::memcpy(s.chain, fileIv, 16);
    AesCbcEncrypt(s.aes, s.chain, s.contentIvKey, keyBlock, 3);
    HmacSha256Update(s.hmac, keyBlock, sizeof keyBlock);
    if (!output.Write(keyBlock, sizeof keyBlock))
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not write out encrypted IV and key");
    std::uint8_t mac[kMac];
    HmacSha256Finish(s.hmac, mac);
    if (!output.Write(mac, sizeof mac))
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not write out HMAC value");

    AesSetKey(s.aes, s.contentIvKey + 16);
    std::memcpy(s.chain, s.contentIvKey, 16);
    HmacSha256Starts(s.hmac, s.contentIvKey + 16, 32);

    Buffer buffer(kChunk);
    std::uint64_t total = 0;
    for (;;) {
        if (Cancelled(options))
            return HB_FAIL(AesCryptError::Cancelled, where, "Encryption cancelled");
        const std::ptrdiff_t got = input.Read(buffer.data.get(), kChunk);
        if (got < 0)
            return HB_FAIL(AesCryptError::InputError, where, "Error: Couldn't read input file");
        if (got == 0)
            break;
        const std::size_t n = static_cast<std::size_t>(got);
        total += n;
        const std::size_t padded = (n + kBlock - 1) / kBlock * kBlock;
        std::memset(buffer.data.get() + n, 0, padded - n);  // the pad's value carries no meaning
        AesCbcEncrypt(s.aes, s.chain, buffer.data.get(), buffer.data.get(), padded / kBlock);
        HmacSha256Update(s.hmac, buffer.data.get(), padded);
        if (!output.Write(buffer.data.get(), padded))
            return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not write to output file");
        if (options.progress)
            options.progress(total);
        if (n < kChunk)
            break;
    }

    const std::uint8_t modulo = static_cast<std::uint8_t>(total & 0x0F);
    if (!output.Write(&modulo, 1))
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not write the file size modulo");
    HmacSha256Finish(s.hmac, mac);
    if (!output.Write(mac, sizeof mac))
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not write the file HMAC");
    if (!output.Flush())
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not flush output file buffer");
    return AesCryptStatus::Success();
}

AesCryptStatus AESCryptWorkerThreads::AESDecryptFile(AesCryptReader& input, AesCryptWriter& output,
                                                     const std::uint8_t* password, std::size_t passwordUnits,
                                                     const AesCryptOptions& options)
{
    const char* where = kDecryptWhere;
    Secrets s;

    // Reads exactly `size` bytes of the fixed parts: a short read is a truncated file.
    auto readFixed = [&](void* data, std::size_t size, const char* readError, AesCryptStatus& failure,
                         int line) -> bool {
        const std::ptrdiff_t got = input.Read(data, size);
        if (got < 0) {
            failure = Fail(AesCryptError::InputError, where, line, readError);
            return false;
        }
        if (static_cast<std::size_t>(got) < size) {
            failure = Fail(AesCryptError::Truncated, where, line, "Error: Input file is too short");
            return false;
        }
        return true;
    };
    AesCryptStatus failure;

    std::uint8_t header[5];
    if (!readFixed(header, sizeof header, "Error: Reading the file header", failure, __LINE__))
        return failure;
    if (header[0] != 'A' || header[1] != 'E' || header[2] != 'S')
        return HB_FAIL(AesCryptError::BadHeader, where,
                       wxString::Format("Error: Bad file header (not aescrypt file or is corrupted? [%d, %d, %d])",
                                        header[0], header[1], header[2]));
    const int version = header[3];
    if (version > 2)
        return HB_FAIL(AesCryptError::UnsupportedVersion, where,
                       wxString::Format("Error: Unsupported AES file version: %d", version));
    int modulo = version == 0 ? (header[4] & 0x0F) : 0;

    if (version == 2) {
        for (;;) {
            std::uint8_t lengthBytes[2];
            if (!readFixed(lengthBytes, 2, "Error reading the file extensions", failure, __LINE__))
                return failure;
            std::size_t length = (static_cast<std::size_t>(lengthBytes[0]) << 8) | lengthBytes[1];
            if (length == 0)
                break;
            std::uint8_t skip[256];
            while (length > 0) {
                const std::size_t part = std::min(length, sizeof skip);
                if (!readFixed(skip, part, "Error: Reading the file extensions", failure, __LINE__))
                    return failure;
                length -= part;
            }
        }
    }

    std::uint8_t fileIv[16];
    if (!readFixed(fileIv, sizeof fileIv, "Error reading the initialization vector", failure, __LINE__))
        return failure;
    DeriveKey(fileIv, password, passwordUnits * 2, s.passwordKey);
    AesSetKey(s.aes, s.passwordKey);
    HmacSha256Starts(s.hmac, s.passwordKey, sizeof s.passwordKey);
    std::memcpy(s.chain, fileIv, 16);

    std::uint8_t mac[kMac];
    if (version >= 1) {
        std::uint8_t keyBlock[48];
        if (!readFixed(keyBlock, sizeof keyBlock, "Error: Reading input file IV and key", failure, __LINE__))
            return failure;
        std::uint8_t stored[kMac];
        if (!readFixed(stored, sizeof stored, "Error: Reading input file digest", failure, __LINE__))
            return failure;
        HmacSha256Update(s.hmac, keyBlock, sizeof keyBlock);
        HmacSha256Finish(s.hmac, mac);
        if (!SameMac(mac, stored))
            return HB_FAIL(AesCryptError::WrongPassword, where,
                           "Error: Message has been altered or password is incorrect");
        AesCbcDecrypt(s.aes, s.chain, keyBlock, s.contentIvKey, 3);
        AesSetKey(s.aes, s.contentIvKey + 16);
        std::memcpy(s.chain, s.contentIvKey, 16);
        HmacSha256Starts(s.hmac, s.contentIvKey + 16, 32);
    }

    // The tail (the size modulo in versions 1 and 2, then the HMAC) is only known
    // once the input ends, so that many bytes are always held back.
    const std::size_t tail = version == 0 ? kMac : kMac + 1;
    Buffer buffer(kChunk + tail);
    std::uint8_t* data = buffer.data.get();
    std::size_t held = 0;
    std::uint64_t rest = 0;  // bytes after the key block
    std::uint64_t done = 0;
    for (;;) {
        if (Cancelled(options))
            return HB_FAIL(AesCryptError::Cancelled, where, "Decryption cancelled");
        const std::size_t want = buffer.size - held;
        const std::ptrdiff_t got = input.Read(data + held, want);
        if (got < 0)
            return HB_FAIL(AesCryptError::InputError, where,
                           rest < 48 ? "Error: Reading input file ring" : "Error reading input file:");
        held += static_cast<std::size_t>(got);
        rest += static_cast<std::uint64_t>(got);
        if (static_cast<std::size_t>(got) < want)
            break;
        // At least one block stays behind with the tail: the last block may be a
        // short one that only the size modulo can cut to length.
        const std::size_t ready = (held - tail - 1) / kBlock * kBlock;
        HmacSha256Update(s.hmac, data, ready);
        AesCbcDecrypt(s.aes, s.chain, data, data, ready / kBlock);
        if (!output.Write(data, ready))
            return HB_FAIL(AesCryptError::OutputError, where, "Error: Writing decrypted block:");
        std::memmove(data, data + ready, held - ready);
        held -= ready;
        done += ready;
        if (options.progress)
            options.progress(done);
    }

    if (rest < 48) {
        if (rest != tail)
            return HB_FAIL(AesCryptError::Truncated, where,
                           wxString::Format("Error: Input file is corrupt (1:%d).", static_cast<int>(rest)));
        if (version >= 1)
            modulo = data[0] & 0x0F;
        if (modulo != 0)
            return HB_FAIL(AesCryptError::Truncated, where, "Error: Input file is corrupt (2)");
    } else {
        const int finalRead = static_cast<int>((rest - 48) % kBlock);
        if (finalRead != (version == 0 ? 0 : 1))
            return HB_FAIL(AesCryptError::Truncated, where,
                           wxString::Format("Error: Input file is corrupt (3:%d)", finalRead));
    }

    const std::size_t last = held - tail;
    if (version >= 1)
        modulo = data[last] & 0x0F;
    HmacSha256Update(s.hmac, data, last);
    AesCbcDecrypt(s.aes, s.chain, data, data, last / kBlock);
    const std::size_t keep = (last > 0 && modulo != 0) ? last - kBlock + static_cast<std::size_t>(modulo) : last;
    if (keep > 0 && !output.Write(data, keep))
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Writing decrypted block:");
    done += last;
    if (options.progress && last > 0)
        options.progress(done);

    HmacSha256Finish(s.hmac, mac);
    if (!SameMac(mac, data + last + (tail - kMac)))
        return version == 0 ? HB_FAIL(AesCryptError::WrongPasswordOrDamaged, where,
                                      "Error: Message has been altered or password is incorrect:")
                            : HB_FAIL(AesCryptError::Damaged, where,
                                      "Error: Message has been altered and should not be trusted:");
    if (!output.Flush())
        return HB_FAIL(AesCryptError::OutputError, where, "Error: Could not flush output file buffer");
    return AesCryptStatus::Success();
}
