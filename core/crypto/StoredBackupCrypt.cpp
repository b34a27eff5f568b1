#include "core/crypto/StoredBackupCrypt.h"

#include <filesystem>
#include <system_error>

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/Utf8.h"

namespace {

StoredBackupCryptResult Refuse(AesCryptError code, const wxString& diagnostic, const wxString& message = {})
{
    HB_LOG_DEBUG(diagnostic);
    return {AesCryptStatus::Failure(code, diagnostic, message), wxString(), 0};
}

wxString TargetPath(const wxString& backupPath, const wxString& targetFolder, const wxString& name)
{
    std::filesystem::path folder = targetFolder.empty() ? ToFsPath(backupPath).parent_path() : ToFsPath(targetFolder);
    return FromFsPath(folder / ToFsPath(name));
}

StoredBackupCryptResult Check(const wxString& backupPath, const wxString& password)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ToFsPath(backupPath), ec))
        return Refuse(AesCryptError::InputError, wxString::Format("Backup file not found: %s", backupPath),
                      wxString::Format(_("The backup file %s does not exist."), backupPath));
    if (password.empty())
        return Refuse(AesCryptError::EmptyPassword, "No encryption password is set");
    return {};
}

StoredBackupCryptResult Finish(AesCryptStatus status, const wxString& target)
{
    StoredBackupCryptResult result{std::move(status), wxString(), 0};
    if (!result.status.Ok())
        return result;
    std::error_code ec;
    result.path = target;
    result.size = std::filesystem::file_size(ToFsPath(target), ec);
    return result;
}

}  // namespace

bool StoredBackupCrypt::IsEncryptedBackup(const wxString& path)
{
    return path.length() >= 4 && path.EndsWith(".aes");
}

StoredBackupCryptResult StoredBackupCrypt::EncryptBackup(const wxString& backupPath, const wxString& targetFolder,
                                                         const wxString& password, const AesCryptOptions& options)
{
    StoredBackupCryptResult refused = Check(backupPath, password);
    if (!refused.status.Ok())
        return refused;
    const wxString name = FromFsPath(ToFsPath(backupPath).filename());
    const wxString target = TargetPath(backupPath, targetFolder, name + ".aes");
    return Finish(AESCryptWorkerThreads::EncryptFile(backupPath, target, password, options), target);
}

StoredBackupCryptResult StoredBackupCrypt::DecryptBackup(const wxString& backupPath, const wxString& targetFolder,
                                                         const wxString& password, const AesCryptOptions& options)
{
    const wxString name = FromFsPath(ToFsPath(backupPath).filename());
    if (!IsEncryptedBackup(name) || name.length() <= 4)
        return Refuse(AesCryptError::NotEncrypted, wxString::Format("Not an encrypted backup: %s", backupPath));
    StoredBackupCryptResult refused = Check(backupPath, password);
    if (!refused.status.Ok())
        return refused;
    const wxString target = TargetPath(backupPath, targetFolder, name.Left(name.length() - 4));
    return Finish(AESCryptWorkerThreads::DecryptFile(backupPath, target, password, options), target);
}
