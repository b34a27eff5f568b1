#include "core/backup/StoredBackupCommands.h"

#include <filesystem>
#include <system_error>

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/FileUtils.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"

namespace {

BackupCryptPrompt Prompt(BackupCryptPrompt::Target where, const wxString& title, const wxString& message)
{
    return {where, title, message};
}

}  // namespace

BackupCryptPrompt CheckBackupCrypt(BackupCryptCommand command, bool backupSelected, bool jobUsable,
                                   const wxString& password, const wxString& backupPath)
{
    using T = BackupCryptPrompt::Target;
    const bool encrypt = command == BackupCryptCommand::Encrypt;
    const wxString error = encrypt ? _("Encryption error:") : _("Decryption error:");
    if (!backupSelected)
        return Prompt(T::JobPane, _("No Selection:"),
                      encrypt ? _("Please select a job to encrypt it's backups.")
                              : _("Please select a job to decrypt it's backups."));
    if (!jobUsable)
        return {};
    if (password.empty())
        return Prompt(T::BackupList, error, _("Please set an encryption/decryption password in settings."));
    if (backupPath.empty())
        return Prompt(T::BackupList, _("No Selection:"),
                      encrypt ? _("Please select a backup to encrypt.") : _("Please select a backup to decrypt."));
    const bool encrypted = BackupEngine::IsEncryptedBackup(backupPath);
    if (encrypt && encrypted)
        return Prompt(T::BackupList, error, _("Selected backup is already encrypted."));
    if (!encrypt && !encrypted)
        return Prompt(T::BackupList, error, _("Selected backup isn't encrypted."));
    return {};
}

BackupCryptPrompt RunBackupCrypt(BackupCryptCommand command, const wxString& backupPath, const wxString& password,
                                 Job& job, wxString* newPath)
{
    const bool encrypt = command == BackupCryptCommand::Encrypt;
    const bool done = (encrypt ? BackupEngine::Get().EncryptBackup(backupPath, job, password)
                               : BackupEngine::Get().DecryptBackup(backupPath, job, password))
                          .Ok();
    const wxString name = GetLastPathComponent(backupPath);
    const wxString target = GetFolderOfFile(backupPath) + (encrypt ? name + ".aes" : name.Left(name.length() - 4));
    // The old file goes only when the new one is really there with content: it is the
    // user's only other copy of this backup.
    if (!done || GetFileSize(target) <= 0)
        return Prompt(BackupCryptPrompt::Target::BackupList, encrypt ? _("Encryption error:") : _("Decryption error:"),
                      encrypt ? _("Couldn't encrypt selected backup.") : _("Couldn't decrypt selected backup."));
    std::error_code error;
    std::filesystem::remove(ToFsPath(backupPath), error);
    if (error)
        HB_LOG_DEBUG(wxString::Format("The old backup %s was not removed: %s", backupPath,
                                      wxString::FromUTF8(error.message())));
    if (newPath)
        *newPath = target;
    return {};
}
