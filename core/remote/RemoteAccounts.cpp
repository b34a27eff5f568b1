#include "core/remote/RemoteAccounts.h"

#include <wx/intl.h>

#include "core/remote/FtpAccountLogon.h"
#include "core/remote/ServicesManager.h"

namespace {

RemoteAccountRow RowOf(StorageService service, std::size_t index, const CloudAccount& account)
{
    return {service, index, RemoteServiceText(service), account.Email, account.DisplayName};
}

RemoteAccountRow RowOf(StorageService service, std::size_t index, const FTPAccount& account)
{
    return {service, index, RemoteServiceText(service), account.RemoteAddress, account.RemoteUser};
}

template <class Record>
bool Matches(const RemoteAccountRow& row, const Record& account)
{
    const RemoteAccountRow stored = RowOf(row.Service, row.Index, account);
    return stored.Account == row.Account && stored.User == row.User;
}

template <class Record>
void Append(std::vector<RemoteAccountRow>& rows, StorageService service, const std::vector<Record>& accounts)
{
    for (std::size_t index = 0; index < accounts.size(); ++index)
        rows.push_back(RowOf(service, index, accounts[index]));
}

template <class Record>
AccountCheck<Record> CheckOf(const RemoteAccountRow& row)
{
    return [row](const Record& account) { return Matches(row, account); };
}

// The stored entry the row was made from, when it is still there.
template <class Record>
const Record* EntryOf(const RemoteAccountRow& row, const std::vector<Record>& accounts)
{
    if (row.Index >= accounts.size() || !Matches(row, accounts[row.Index]))
        return nullptr;
    return &accounts[row.Index];
}

template <class Record, class Assign>
AccountFileChange CopyInto(const RemoteAccountRow& row, const std::vector<Record>& accounts, Assign assign)
{
    const Record* entry = EntryOf(row, accounts);
    if (!entry)
        return AccountFileChange::NotFound;
    assign(*entry);
    return AccountFileChange::Done;
}

}  // namespace

wxString RemoteServiceText(StorageService service)
{
    switch (service) {
    case StorageService::Dropbox: return "Dropbox";
    case StorageService::PCloud: return "pCloud";
    case StorageService::GoogleDrive: return "Google Drive";
    case StorageService::OneDrive: return "OneDrive";
    case StorageService::FTP: return "FTP";
    default: return wxString();
    }
}

std::vector<RemoteAccountRow> ListRemoteAccounts(StorageService service)
{
    std::vector<RemoteAccountRow> rows;
    switch (service) {
    case StorageService::FTP: Append(rows, service, LoadFTPAccounts()); break;
    case StorageService::Dropbox: Append(rows, service, LoadDropboxAccounts()); break;
    case StorageService::PCloud: Append(rows, service, LoadPCloudAccounts()); break;
    case StorageService::GoogleDrive: Append(rows, service, LoadGoogleDriveAccounts()); break;
    case StorageService::OneDrive: Append(rows, service, LoadOneDriveAccounts()); break;
    default: break;
    }
    return rows;
}

std::vector<RemoteAccountRow> ListRemoteAccounts()
{
    std::vector<RemoteAccountRow> rows;
    for (StorageService service : {StorageService::FTP, StorageService::Dropbox, StorageService::PCloud,
                                   StorageService::GoogleDrive, StorageService::OneDrive}) {
        std::vector<RemoteAccountRow> more = ListRemoteAccounts(service);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

AccountFileChange DeleteRemoteAccount(const RemoteAccountRow& row)
{
    switch (row.Service) {
    case StorageService::FTP: return RemoveFTPAccountAt(row.Index, CheckOf<FTPAccount>(row));
    case StorageService::Dropbox: return RemoveDropboxAccountAt(row.Index, CheckOf<CloudAccount>(row));
    case StorageService::PCloud: return RemovePCloudAccountAt(row.Index, CheckOf<pCloudAccount>(row));
    case StorageService::GoogleDrive: return RemoveGoogleDriveAccountAt(row.Index, CheckOf<CloudDriveAccount>(row));
    case StorageService::OneDrive: return RemoveOneDriveAccountAt(row.Index, CheckOf<CloudDriveAccount>(row));
    default: return AccountFileChange::NotFound;
    }
}

AccountFileChange CopyRemoteAccountInto(const RemoteAccountRow& row, Job& job)
{
    switch (row.Service) {
    case StorageService::FTP:
        return CopyInto(row, LoadFTPAccounts(), [&](const FTPAccount& account) { job.SetFTPAccount(account); });
    case StorageService::Dropbox:
        return CopyInto(row, LoadDropboxAccounts(), [&](const CloudAccount& account) { job.Dropbox = account; });
    case StorageService::PCloud:
        return CopyInto(row, LoadPCloudAccounts(), [&](const pCloudAccount& account) { job.SetPCloudAccount(account); });
    case StorageService::GoogleDrive:
        return CopyInto(row, LoadGoogleDriveAccounts(),
                        [&](const CloudDriveAccount& account) { job.SetGoogleDriveAccount(account); });
    case StorageService::OneDrive:
        return CopyInto(row, LoadOneDriveAccounts(),
                        [&](const CloudDriveAccount& account) { job.SetOneDriveAccount(account); });
    default: return AccountFileChange::NotFound;
    }
}

bool HasRemoteAccount(const Job& job, StorageService service)
{
    if (service == StorageService::FTP)
        return IsFtpAccountSet(job.FTP);
    return ServicesManager::IsCloudAccountComplete(job, service);
}

wxString ReplaceAccountQuestion(const Job& job, StorageService service)
{
    switch (service) {
    case StorageService::Dropbox:
        return wxString::Format(wxGetTranslation("Current Account:\n\n%s\n\nReplace existing Dropbox account?"),
                                job.Dropbox.Email);
    case StorageService::PCloud:
        return wxString::Format(wxGetTranslation("Current Account:\n\n%s\n\nReplace existing pCloud account?"),
                                job.pCloud.Email);
    case StorageService::GoogleDrive:
        return wxString::Format(
            wxGetTranslation("Current Account:\n\n%s\n\nReplace existing Google Drive account?"),
            job.GoogleDrive.Email);
    case StorageService::OneDrive:
        return wxString::Format(
            wxGetTranslation("Current Account:\n\nSigned in as: \"%s\"\n\nReplace existing OneDrive account?"),
            job.OneDrive.DisplayName);
    case StorageService::FTP:
        return wxString::Format(wxGetTranslation("Current Account:\n\n%s\n\nReplace existing FTP account?"),
                                job.FTP.RemoteAddress);
    default: return wxString();
    }
}

wxString RemoveAccountQuestion(StorageService service)
{
    switch (service) {
    case StorageService::Dropbox: return wxGetTranslation("Delete existing Dropbox account?");
    case StorageService::PCloud: return wxGetTranslation("Delete existing pCloud account?");
    case StorageService::GoogleDrive: return wxGetTranslation("Delete existing Google Drive account?");
    case StorageService::OneDrive: return wxGetTranslation("Delete existing One Drive account?");
    case StorageService::FTP: return wxGetTranslation("Delete existing FTP account?");
    default: return wxString();
    }
}

void ClearRemoteAccount(Job& job, StorageService service)
{
    switch (service) {
    case StorageService::Dropbox: job.Dropbox = CloudAccount(); break;
    case StorageService::PCloud: job.SetPCloudAccount(pCloudAccount()); break;
    case StorageService::GoogleDrive: job.SetGoogleDriveAccount(CloudDriveAccount()); break;
    case StorageService::OneDrive: job.SetOneDriveAccount(CloudDriveAccount()); break;
    case StorageService::FTP: job.SetFTPAccount(FTPAccount()); break;
    default: break;
    }
}
