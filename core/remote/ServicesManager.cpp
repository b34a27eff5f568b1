#include "core/remote/ServicesManager.h"

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/Job.h"
#include "core/remote/FtpAccountLogon.h"
#include "core/remote/UploadObserver.h"
#include "core/remote/UploadWindows.h"
#include "core/remote/cloud/DropboxSession.h"
#include "core/remote/cloud/GoogleDriveSession.h"
#include "core/remote/cloud/OAuth2Session.h"
#include "core/remote/cloud/OneDriveSession.h"
#include "core/remote/cloud/pCloudSession.h"
#include "platform/NetworkStatus.h"
#include "platform/Service.h"

namespace {

const wxString kUnableToUpload = wxTRANSLATE("Unable to upload backup to FTP. %s");
constexpr int kFtpUploadErrorCode = 57;  // the one number the upload failure message has always shown

void Notify(NotificationType kind, const wxString& text)
{
    UploadObserver::Get().OnNotice(kind, text);
}

// The FTP upload's closing notice, then its end.
void FtpUploadEnded(const Job& job, UploadRun& upload, OperationStatus status, NotificationType kind,
                    const wxString& text)
{
    Notify(kind, text);
    upload.AddLine(text);
    UploadObserver::Get().OnFinished({"FTP", job.Title, upload.File(), status, text});
    upload.Finish(status, text);
}

struct CloudServiceRow {
    StorageService service;
    CloudProvider provider;
    const char* name;
    const char* notSignedIn;
    const char* sessionOperation;
    bool shown;  // its uploads have an upload operation and a window
};

// Routing order.
const CloudServiceRow kCloudServices[] = {
    {StorageService::Dropbox, CloudProvider::Dropbox, "Dropbox",
     wxTRANSLATE("Not signed into Dropbox. Backup upload paused for: \"%s\"."), "ServicesManager::StartDropboxSession",
     true},
    {StorageService::PCloud, CloudProvider::pCloud, "pCloud",
     wxTRANSLATE("Not signed into pCloud. Backup upload paused for: \"%s\"."), "ServicesManager::StartpCloudSession",
     false},
    {StorageService::GoogleDrive, CloudProvider::GoogleDrive, "Google Drive",
     wxTRANSLATE("Not signed into Google Drive. Backup upload paused for: \"%s\"."),
     "ServicesManager::StartGoogleDriveSession", false},
    {StorageService::OneDrive, CloudProvider::OneDrive, "OneDrive",
     wxTRANSLATE("Not signed into OneDrive. Backup upload paused for: \"%s\"."),
     "ServicesManager::StartOneDriveSession", true},
};

std::shared_ptr<Run> NewUploadRun(const Job& job)
{
    return std::make_shared<Run>(RunKind::Upload, job.Title);
}

// Hands the upload to a signed-in session; a session whose uploads are shown gets its window.
void HandOver(OAuth2Session& session, const CloudServiceRow& row, const wxString& file, const wxString& title,
              std::shared_ptr<UploadRun> upload)
{
    if (row.shown)
        UploadWindows::Get().Open(upload->GetRun());
    session.UploadFile(file, title, std::move(upload));
}

const CloudServiceRow& RowOf(StorageService service)
{
    for (const CloudServiceRow& row : kCloudServices)
        if (row.service == service)
            return row;
    return kCloudServices[0];
}

std::size_t IndexOf(StorageService service)
{
    return static_cast<std::size_t>(&RowOf(service) - kCloudServices);
}

bool AllSet(std::initializer_list<const wxString*> fields)
{
    for (const wxString* field : fields)
        if (field->empty())
            return false;
    return true;
}

}  // namespace

template <>
ServicesManager& Service<ServicesManager>::Default()
{
    // Kept until the process ends: continuations of its sessions may still run on the HTTP
    // library's threads while static objects are destroyed.
    static ServicesManager* instance = new ServicesManager;
    return *instance;
}

ServicesManager& ServicesManager::Get()
{
    return Service<ServicesManager>::Get();
}

void ServicesManager::UploadBackup(const Job& job, const wxString& file, const wxString& title)
{
    if (IsFtpAccountSet(job.FTP))
        UploadBackupToFtp(job, file, NewUploadRun(job));
    for (const CloudServiceRow& row : kCloudServices)
        if (IsCloudAccountComplete(job, row.service))
            RouteToService(job, file, title, row.service, 0,
                           std::make_shared<UploadRun>(row.name, NewUploadRun(job), file));
}

bool ServicesManager::IsCloudAccountComplete(const Job& job, StorageService service)
{
    switch (service) {
    case StorageService::Dropbox:
        return AllSet({&job.Dropbox.DisplayName, &job.Dropbox.Email, &job.Dropbox.AccessToken});
    case StorageService::PCloud:
        return AllSet({&job.pCloud.DisplayName, &job.pCloud.Email, &job.pCloud.AccessToken});
    case StorageService::GoogleDrive:
        return AllSet({&job.GoogleDrive.DisplayName, &job.GoogleDrive.Email, &job.GoogleDrive.AccessToken,
                       &job.GoogleDrive.BackupsBaseFolderId});
    case StorageService::OneDrive:
        return AllSet({&job.OneDrive.DisplayName, &job.OneDrive.Email, &job.OneDrive.AccessToken,
                       &job.OneDrive.RefreshToken, &job.OneDrive.BackupsBaseFolderId});
    default:
        return false;
    }
}

ServicesManager::SessionMap& ServicesManager::MapOf(StorageService service)
{
    return m_Sessions[IndexOf(service)];
}

std::shared_ptr<OAuth2Session> ServicesManager::FindSession(StorageService service, const wxString& title) const
{
    std::lock_guard lock(m_SessionLock);
    const SessionMap& map = m_Sessions[IndexOf(service)];
    const auto found = map.find(title);
    return found == map.end() ? nullptr : found->second;
}

void ServicesManager::RouteToService(const Job& job, const wxString& file, const wxString& title,
                                     StorageService service, int attempts, std::shared_ptr<UploadRun> upload)
{
    const CloudServiceRow& row = RowOf(service);
    if (std::shared_ptr<OAuth2Session> session = FindSession(service, job.Title)) {
        if (session->IsSignedIn()) {
            HandOver(*session, row, file, title, std::move(upload));
            return;
        }
    } else {
        Notify(NotificationType::Warning, wxString::Format(wxGetTranslation(row.notSignedIn), file));
        StartSession(service, job, job.Title);
    }
    std::lock_guard lock(m_QueueLock);
    for (const UploadRequest& waiting : m_PausedUploadQueue)
        if (waiting.Service == service && waiting.File == file && waiting.RequestJob.Title == job.Title)
            return;
    m_PausedUploadQueue.push_back({job, file, title, service, attempts, std::move(upload)});
}

void ServicesManager::QueueUpload(const Job& job, const wxString& file, const wxString& title,
                                  StorageService service, std::shared_ptr<UploadRun> upload)
{
    std::lock_guard lock(m_QueueLock);
    for (const UploadRequest& waiting : m_PausedUploadQueue)
        if (waiting.Service == service && waiting.File == file && waiting.RequestJob.Title == job.Title)
            return;
    m_PausedUploadQueue.push_back({job, file, title, service, 0, std::move(upload)});
}

void ServicesManager::QueueUntilOnline(const Job& job, const wxString& file, const wxString& title)
{
    bool remote = IsFtpAccountSet(job.FTP);
    for (const CloudServiceRow& row : kCloudServices)
        remote = remote || IsCloudAccountComplete(job, row.service);
    if (!remote)
        return;
    Notify(NotificationType::Warning,
           wxString::Format(wxGetTranslation("Offline. Backup upload paused until online for: \"%s\"."), file));
    QueueUpload(job, file, title, StorageService::Local);
}

void ServicesManager::RetryPausedUpload()
{
    UploadRequest request;
    {
        std::lock_guard lock(m_QueueLock);
        if (m_PausedUploadQueue.empty())
            return;
        request = m_PausedUploadQueue.front();
        m_PausedUploadQueue.pop_front();
        if (request.Service == StorageService::Local && !NetworkStatus::Get().IsConnected()) {
            m_PausedUploadQueue.push_back(request);  // waits, however long, behind the others
            return;
        }
    }
    if (request.Service == StorageService::Local) {
        UploadBackup(request.RequestJob, request.File, request.Title);
        return;
    }
    if (++request.Attempts >= kPausedUploadAttempts) {
        const wxString dropped =
            wxString::Format(wxGetTranslation("Not signed into %s. Backup upload dropped for: \"%s\"."),
                             RowOf(request.Service).name, request.File);
        Notify(NotificationType::Warning, dropped);
        if (request.Upload)
            request.Upload->Finish(OperationStatus::Failed, dropped);
        return;
    }
    if (!request.Upload)  // queued by hand: its run starts now
        request.Upload =
            std::make_shared<UploadRun>(RowOf(request.Service).name, NewUploadRun(request.RequestJob), request.File);
    RouteToService(request.RequestJob, request.File, request.Title, request.Service, request.Attempts,
                   std::move(request.Upload));
}

std::size_t ServicesManager::PausedUploadCount() const
{
    std::lock_guard lock(m_QueueLock);
    return m_PausedUploadQueue.size();
}

void ServicesManager::UploadBackupToAllServices(const Job& job, const wxString& file, const wxString& title)
{
    if (IsFtpAccountSet(job.FTP))
        UploadBackupToFtp(job, file, NewUploadRun(job));
    for (const CloudServiceRow& row : kCloudServices)
        if (IsCloudAccountComplete(job, row.service))
            UploadToService(job, file, title, row.service, NewUploadRun(job));
}

// Without a session the upload is not made: the session starts (its sign-in asks the user)
// and the run ends Failed.
std::shared_future<UploadResult> ServicesManager::UploadToService(const Job& job, const wxString& file,
                                                                  const wxString& title, StorageService service,
                                                                  std::shared_ptr<Run> run)
{
    const CloudServiceRow& row = RowOf(service);
    auto upload = std::make_shared<UploadRun>(row.name, std::move(run), file);
    std::shared_future<UploadResult> result = upload->Result();
    if (std::shared_ptr<OAuth2Session> session = FindSession(service, job.Title))
        HandOver(*session, row, file, title, std::move(upload));
    else
        StartSession(service, job, job.Title);
    return result;
}

std::shared_ptr<OAuth2Session> ServicesManager::CreateSession(StorageService service, const Job& job) const
{
    switch (service) {
    case StorageService::Dropbox:
        return DropboxSession::Create(job.Dropbox);
    case StorageService::PCloud:
        return pCloudSession::Create(job.pCloud);
    case StorageService::GoogleDrive:
        return GoogleDriveSession::Create(job.GoogleDrive);
    case StorageService::OneDrive:
        return OneDriveSession::Create(job.OneDrive);
    default:
        return nullptr;
    }
}

void ServicesManager::StartDropboxSession(const CloudAccount& account, const wxString& title)
{
    Job job;
    job.Dropbox = account;
    StartSession(StorageService::Dropbox, job, title);
}

void ServicesManager::StartpCloudSession(const pCloudAccount& account, const wxString& title)
{
    Job job;
    job.pCloud = account;
    StartSession(StorageService::PCloud, job, title);
}

void ServicesManager::StartGoogleDriveSession(const CloudDriveAccount& account, const wxString& title)
{
    Job job;
    job.GoogleDrive = account;
    StartSession(StorageService::GoogleDrive, job, title);
}

void ServicesManager::StartOneDriveSession(const CloudDriveAccount& account, const wxString& title)
{
    Job job;
    job.OneDrive = account;
    StartSession(StorageService::OneDrive, job, title);
}

void ServicesManager::StartSession(StorageService service, const Job& job, const wxString& title)
{
    const CloudServiceRow& row = RowOf(service);
    std::lock_guard lock(m_SessionLock);
    SessionMap& map = MapOf(service);
    const bool linking = title.empty() || !IsCloudAccountComplete(job, service);
    if (linking)
        for (auto& [key, session] : map)
            session->CloseListener();
    const auto found = map.find(title);
    if (found != map.end() && !title.empty())
        return;
    try {
        std::shared_ptr<OAuth2Session> session = CreateSession(service, job);
        if (!session)
            return;
        session->Start();
        map[title] = session;
    } catch (const std::exception& error) {
        LogDebugLine(wxString::Format("Error: %s", error.what()), row.sessionOperation, __LINE__);
        const int port = GetOAuthClientSettings(row.provider).redirectPort;
        Notify(NotificationType::Error,
               wxString::Format(wxGetTranslation("Error: Port %d is in use. Ensure that no other application is "
                                                 "using port %d."),
                                port, port));
    }
}

void ServicesManager::CloseSessions()
{
    std::lock_guard lock(m_SessionLock);
    for (SessionMap& map : m_Sessions)
        for (auto& [title, session] : map)
            session->CloseListener();
}

std::shared_future<UploadResult> ServicesManager::UploadBackupToFtp(const Job& job, const wxString& file,
                                                                    std::shared_ptr<Run> run)
{
    auto upload = std::make_shared<UploadRun>("FTP", std::move(run), file);
    std::shared_future<UploadResult> result = upload->Result();
    try {
        m_Threads.CreateThread(&ServicesManager::FtpUploadThread, this, job, file, upload);
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("The FTP upload of \"%s\" could not start: %s", file, error.what()));
    }
    return result;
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

void ServicesManager::FtpUploadThread(Job& job, const wxString& file, const std::shared_ptr<UploadRun>& upload)
{
    const FTPAccount& account = job.FTP;
    const wxString name = GetLastPathComponent(file);
    if (!HasFtpCredentials(account)) {
        FtpUploadEnded(job, *upload, OperationStatus::Failed, NotificationType::Warning,
                       wxGetTranslation("Unable to upload backup to FTP. Invalid credentials."));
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

    const wxString uploading = wxString::Format(wxGetTranslation("FTP: Uploading backup: \"%s\""), name);
    Notify(NotificationType::CloudUpload, uploading);
    upload->AddLine(uploading);
    std::unique_ptr<nsFTP::CFTPClient> client = NewFtpClient();
    if (!client->Login(FtpLogonFor(account))) {
        FtpUploadEnded(job, *upload, OperationStatus::Failed, NotificationType::Warning,
                       wxString::Format(wxGetTranslation(kUnableToUpload),
                                        FtpLogonFailureText(client->LastError(), account.RemoteAddress)));
        return;
    }
    const nsFTP::RepresentationType image{nsFTP::RepresentationType::Image, nsFTP::RepresentationType::None};
    const bool stored = client->MakeFolders(std::string(account.RemoteFolder.utf8_str())) &&
                        client->UploadFile(ToFsBytes(file), std::string(remote.utf8_str()), false, image,
                                           kFtpPassiveData);
    if (!stored) {
        HB_LOG_DEBUG(wxString::Format("FTP upload of \"%s\" to \"%s\" failed (%d): %s", file, remote,
                                      static_cast<int>(client->LastError()),
                                      wxString::FromUTF8(client->LastReplyText())));
        FtpUploadEnded(job, *upload, OperationStatus::Failed, NotificationType::Warning,
                       wxString::Format(wxGetTranslation("Unable to upload backup to FTP. Error: %d"),
                                        kFtpUploadErrorCode));
        return;
    }
    const wxString uploaded = wxString::Format(wxGetTranslation("FTP: File: \"%s\" uploaded successfully."), name);
    BackupEngine::Get().UpdateBackupSyncStatus(job, file, StorageService::FTP);
    FtpUploadEnded(job, *upload, OperationStatus::Successful, NotificationType::CloudUpload, uploaded);
}
