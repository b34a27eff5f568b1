#pragma once

#include <cstdint>

#include <wx/string.h>

#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/AesCryptStatus.h"

// The file side of turning a stored backup into an AES Crypt file and back.
// The source is only read; the result appears in the target folder under its
// final name only when complete (and, when decrypting, authenticated).
// Updating the job's records and catalogue is the backup engine's part.
// Runs on the caller's thread.
struct StoredBackupCryptResult {
    AesCryptStatus status;
    wxString path;       // the new file, when status is Ok
    std::uint64_t size = 0;
};

class StoredBackupCrypt {
public:
    // True when the last four characters are exactly ".aes" (".AES" is not).
    static bool IsEncryptedBackup(const wxString& path);

    // "<targetFolder><name>.aes" from a backup file; an empty target folder
    // means the backup's own folder. Fails with EmptyPassword, InputError when
    // the backup is missing, or the encryption's own error.
    static StoredBackupCryptResult EncryptBackup(const wxString& backupPath, const wxString& targetFolder,
                                                 const wxString& password, const AesCryptOptions& options = {});
    // "<targetFolder><name>" from "<name>.aes"; NotEncrypted for any other name.
    static StoredBackupCryptResult DecryptBackup(const wxString& backupPath, const wxString& targetFolder,
                                                 const wxString& password, const AesCryptOptions& options = {});
};
