#include "core/remote/ServicesManager.h"

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"
#include "core/remote/FtpAccountLogon.h"

namespace {

const wxString kUnableToUpload = "Unable to upload backup to FTP. %s";
constexpr int kFtpUploadErrorCode = 57;  // the one number the upload failure message has always shown

void Notify(NotificationType kind, const wxString& text)
{
    Logger::Get().AddNotification(kind, text);
}

}  // namespace

ServicesManager& ServicesManager::Get()
{
    static ServicesManager instance;
    return instance;
}

void ServicesManager::UploadBackup(const Job& job, const wxString& file, const wxString& title)
{
    if (IsFtpAccountSet(job.FTP))
        UploadBackupToFtp(job, file);
}

void ServicesManager::UploadBackupToFtp(const Job& job, const wxString& file)
{
    try {
        m_Threads.CreateThread(&ServicesManager::FtpUploadThread, this, job, file);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("The FTP upload of \"%s\" could not start: %s", file, error.what()));
    }
}

bool ServicesManager::BeginFtpUpload(const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_FtpLock);
    return m_FtpUploads.insert(key).second;
}

void ServicesManager::EndFtpUpload(const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_FtpLock);
    m_FtpUploads.erase(key);
}

void ServicesManager::FtpUploadThread(Job& job, const wxString& file)
{
    const FTPAccount& account = job.FTP;
    const wxString name = GetLastPathComponent(file);
    if (!HasFtpCredentials(account)) {
        Notify(NotificationType::Warning, wxGetTranslation("Unable to upload backup to FTP. Invalid credentials."));
        return;
    }
    const wxString remote = FtpRemotePath(account.RemoteFolder, name);
    const std::string key = std::string(account.RemoteAddress.utf8_str()) + ":" +
                            std::to_string(account.RemotePort) + ":" + std::string(remote.utf8_str());
    if (!BeginFtpUpload(key)) {
        HB_LOG_DEBUG(wxString::Format("The FTP upload of \"%s\" runs already; this one is dropped", file));
        return;
    }
    struct End {
        ServicesManager& manager;
        const std::string& key;
        ~End() { manager.EndFtpUpload(key); }
    } end{*this, key};

    Notify(NotificationType::CloudUpload, wxString::Format(wxGetTranslation("FTP: Uploading backup: \"%s\""), name));
    std::unique_ptr<nsFTP::CFTPClient> client = NewFtpClient();
    if (!client->Login(FtpLogonFor(account))) {
        Notify(NotificationType::Warning,
               wxString::Format(wxGetTranslation(kUnableToUpload),
                                FtpLogonFailureText(client->LastError(), account.RemoteAddress)));
        return;
    }
    const nsFTP::RepresentationType image{nsFTP::RepresentationType::Image, nsFTP::RepresentationType::None};
    const bool stored = client->MakeFolders(std::string(account.RemoteFolder.utf8_str())) &&
                        client->UploadFile(ToFsBytes(file), std::string(remote.utf8_str()), false, image, false);
    if (!stored) {
        HB_LOG_DEBUG(wxString::Format("FTP upload of \"%s\" to \"%s\" failed (%d): %s", file, remote,
                                      static_cast<int>(client->LastError()),
                                      wxString::FromUTF8(client->LastReplyText())));
        Notify(NotificationType::Warning,
               wxString::Format(wxGetTranslation("Unable to upload backup to FTP. Error: %d"), kFtpUploadErrorCode));
        return;
    }
    Notify(NotificationType::CloudUpload,
           wxString::Format(wxGetTranslation("FTP: File: \"%s\" uploaded successfully."), name));
    BackupEngine::Get().UpdateBackupSyncStatus(job, file, StorageService::FTP);
}
