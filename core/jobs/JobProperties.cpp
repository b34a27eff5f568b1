#include "core/jobs/JobProperties.h"

#include <algorithm>

#include <wx/intl.h>

#include "core/common/Formatting.h"
#include "core/jobs/Job.h"

namespace {

wxString YesNo(bool yes)
{
    return yes ? wxGetTranslation("Yes") : wxGetTranslation("No");
}

wxString Count(size_t count)
{
    return wxString::Format("%zu", count);
}

bool Linked(const CloudAccount& account)
{
    return !account.DisplayName.empty() && !account.Email.empty() && !account.AccessToken.empty();
}

}  // namespace

wxString JobEventsText(const Job& job)
{
    wxString text;
    if (job.RunOnSystemStartup)
        text += wxGetTranslation("Startup,");
    if (job.RunOnPowerResumed)
        text += wxGetTranslation("Power,");
    if (job.RunOnDeviceConnected)
        text += wxGetTranslation("Device,");
    if (!text.empty())
        text.RemoveLast();
    if (text.empty())
        text = wxGetTranslation("None");
    return text;
}

std::vector<JobPropertyRow> JobPropertyRows(const Job& job)
{
    const bool checking = job.SourceSize < 0;
    return {
        {wxTRANSLATE("Source Size"), checking ? wxGetTranslation("Checking.") : ShownSize(job.SourceSize)},
        {wxTRANSLATE("Files in Source"),
         checking ? wxGetTranslation("Checking.") : ShownCount(static_cast<std::uint64_t>(std::max(0, job.SourceFileCount)))},
        {wxTRANSLATE("Total Schedules"), Count(job.BackupSchedules.size() + job.TestSchedules.size())},
        {wxTRANSLATE("Backups Available"), Count(job.Backups.size())},
        {wxTRANSLATE("Events Set"), JobEventsText(job)},
        {wxTRANSLATE("Connected Devices"), Count(job.StorageDevices.size())},
        {wxTRANSLATE("Pre-Backup Actions"), Count(job.PreBackupActions.size())},
        {wxTRANSLATE("Post-Backup Actions"), Count(job.PostBackupActions.size())},
        {wxTRANSLATE("Encrypting Backups"), YesNo(job.EncryptBackups)},
        {wxTRANSLATE("Backups Size"), ShownSize(static_cast<std::int64_t>(job.GetTotalBackupsSize()))},
        {wxTRANSLATE("Uploading to Dropbox"), YesNo(Linked(job.Dropbox))},
        {wxTRANSLATE("Uploading to pCloud"), YesNo(Linked(job.pCloud))},
        {wxTRANSLATE("Uploading to Google Drive"),
         YesNo(Linked(job.GoogleDrive) && !job.GoogleDrive.BackupsBaseFolderId.empty())},
        {wxTRANSLATE("Uploading to OneDrive"), YesNo(Linked(job.OneDrive) && !job.OneDrive.RefreshToken.empty() &&
                                                     !job.OneDrive.BackupsBaseFolderId.empty())},
        {wxTRANSLATE("Uploading to FTP"), YesNo(!job.FTP.RemoteAddress.empty() && !job.FTP.RemoteUser.empty() &&
                                                !job.FTP.RemoteFolder.empty() && job.FTP.RemotePort != 0)},
    };
}
