#include "core/backup/BackupFailureTexts.h"

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"

wxString EncryptionFailureText(const AesCryptStatus& status, const wxString& destination)
{
    if (status.code == AesCryptError::OutputError && !status.reason.empty())
        return wxString::Format(_("Error: The encrypted backup could not be written in \"%s\": %s."), destination,
                                status.reason);
    if (status.code == AesCryptError::InputError && !status.reason.empty())
        return wxString::Format(_("Error: The archive to encrypt could not be read: %s."), status.reason);
    return wxString::Format(_("Error: %s"), status.message);
}

wxString CatalogueFailureText(const Job& job, const CatalogueResult& result, const wxString& removed)
{
    const wxString text = wxString::Format(_("Error: The backup could not be recorded in the backup catalogue \"%s\": %s."),
                                           BackupEngine::GetBackupsFilePath(job), result.reason);
    if (removed.empty())
        return text;
    return text + " " + wxString::Format(_("The unrecorded backup \"%s\" was removed."), removed);
}
