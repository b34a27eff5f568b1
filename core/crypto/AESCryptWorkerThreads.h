#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "core/crypto/AesCryptStatus.h"
#include "core/crypto/SecretBuffer.h"

// Source of an AES Crypt routine. Read() fills `size` bytes unless the input
// ends first; it returns the count (0 at the end) or -1 on a read error.
class AesCryptReader {
public:
    virtual ~AesCryptReader() = default;
    virtual std::ptrdiff_t Read(void* data, std::size_t size) = 0;
};

// Sink of an AES Crypt routine: Write() takes all bytes or fails.
class AesCryptWriter {
public:
    virtual ~AesCryptWriter() = default;
    virtual bool Write(const void* data, std::size_t size) = 0;
    virtual bool Flush() { return true; }
};

// How an engine follows and stops a long encryption. Both are used on the
// calling (worker) thread; neither may touch a window.
struct AesCryptOptions {
    std::function<void(std::uint64_t bytesDone)> progress;  // after each buffer, content bytes so far
    const std::atomic<bool>* cancel = nullptr;                // checked before each buffer
};

// The AES Crypt file format: writes version 2, reads versions 0, 1 and 2.
// Every routine runs synchronously on the caller's thread, holds no state and
// returns its outcome as a value; nothing is thrown. The file routines never
// leave a partial output: they write a temporary file beside the output and
// rename it only once the whole file is written (and, when decrypting, its
// HMAC has matched). A wrong password is reported as
// AesCryptError::WrongPassword; showing the notification is the caller's part.
class AESCryptWorkerThreads {
public:
    // Encrypts `inputPath` into "<inputPath>.aes", replacing an existing file.
    static AesCryptStatus DoEncryptFile(const wxString& inputPath, const wxString& password,
                                        const AesCryptOptions& options = {});
    // Decrypts "<name>.aes" into "<name>". Refuses (NotEncrypted) a path that
    // does not end in ".aes".
    static AesCryptStatus DoDecryptFile(const wxString& inputPath, const wxString& password,
                                        const AesCryptOptions& options = {});

    // The same with an explicit output path.
    static AesCryptStatus EncryptFile(const wxString& inputPath, const wxString& outputPath,
                                      const wxString& password, const AesCryptOptions& options = {});
    static AesCryptStatus DecryptFile(const wxString& inputPath, const wxString& outputPath,
                                      const wxString& password, const AesCryptOptions& options = {});
    // Encrypts into a new file made at `outputPath` itself: a taken name (or a link) fails
    // with OutputError, and a failed run removes what it wrote. For callers that give the
    // file its final name themselves.
    static AesCryptStatus EncryptToNewFile(const wxString& inputPath, const wxString& outputPath,
                                           const wxString& password, const AesCryptOptions& options = {});

    // The stream routines. The password is UTF-16LE, `passwordUnits` code units
    // long (twice as many bytes). Decryption writes content before its final
    // HMAC check: a failed result means the output must be thrown away.
    static AesCryptStatus AESEncryptFile(AesCryptReader& input, AesCryptWriter& output, const std::uint8_t* password,
                                         std::size_t passwordUnits, const AesCryptOptions& options = {});
    static AesCryptStatus AESDecryptFile(AesCryptReader& input, AesCryptWriter& output, const std::uint8_t* password,
                                         std::size_t passwordUnits, const AesCryptOptions& options = {});

    // The password as the key derivation reads it: UTF-16LE code units, no
    // byte-order mark, no terminator.
    static void PasswordToUtf16Le(const wxString& password, SecretBuffer& out);
};
