#include "core/remote/cloud/OneDriveSession.h"

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/PercentEncoding.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/jobs/JobManager.h"
#include "core/remote/cloud/CloudHttp.h"
#include "core/remote/cloud/CloudStorageEngine.h"
#include "core/settings/AccountFiles.h"

using namespace web::http;
using cloud::FromUtf8;
using cloud::ToUtf8;

namespace {

const char kUploadFailedStatus[] = wxTRANSLATE("Unable to upload backup to OneDrive. Error: %d.");
const char kUploadFailedText[] = wxTRANSLATE("Unable to upload backup to OneDrive. Error: %s.");
const char kSignInFailed[] = wxTRANSLATE("Unable to sign into OneDrive. Backups will not be uploaded.");

std::string GraphOrigin()
{
    return ToUtf8(GetCloudOrigin(CloudOrigin::MicrosoftGraph));
}

wxString ActivityText(const wxString& backupFile)
{
    return wxString::Format("Uploading backup to OneDrive: \"%s\"", backupFile);
}

http_request Request(const method& verb, const std::string& pathAndQuery)
{
    http_request request(verb);
    request.set_request_uri(pathAndQuery);
    return request;
}

// The drive owner's display name and Graph user id.
std::pair<wxString, wxString> OwnerOf(const web::json::value& json)
{
    if (!json.is_object() || !json.has_field("owner") || !json.at("owner").has_field("user"))
        throw std::runtime_error("the answer names no owner");
    const web::json::value& user = json.at("owner").at("user");
    return {FromUtf8(cloud::JsonText(user, "displayName")), FromUtf8(cloud::JsonText(user, "id"))};
}

// One segment of a drive path: blanks and colons made underscores, the rest percent-encoded.
std::string Segment(const wxString& name)
{
    return PercentEncode(ToUtf8(ReplaceSpacesAndColons(name)));
}

std::string ErrorCodeOf(const web::json::value& json)
{
    if (json.is_object() && json.has_field("error"))
        return cloud::JsonText(json.at("error"), "code");
    return {};
}

}  // namespace

struct OneDriveSession::Upload {
    wxString BackupFile;
    wxString Folder;
    wxString JobTitle;
    std::uint64_t UploadId = 0;
    std::uint64_t TotalSize = 0;
    std::string SessionUrl;
    bool ActivityListed = false;
    std::string ItemPath() const
    {
        return "/v1.0/me/drive/root:/Harbell/" + Segment(Folder) + "/" + Segment(GetLastPathComponent(BackupFile));
    }
};

std::shared_ptr<OneDriveSession> OneDriveSession::Create(const CloudDriveAccount& account)
{
    return std::shared_ptr<OneDriveSession>(new OneDriveSession(account));
}

OneDriveSession::OneDriveSession(const CloudDriveAccount& account)
    : OAuth2Session(CloudProvider::OneDrive, {CloudOrigin::MicrosoftGraph}, "files.readwrite offline_access"),
      m_Account(account)
{
}

CloudDriveAccount OneDriveSession::Account() const
{
    std::lock_guard lock(m_AccountLock);
    return m_Account;
}

void OneDriveSession::Start()
{
    if (!Account().AccessToken.empty()) {
        Login(false);
        return;
    }
    if (DoLinkProcess())
        Notify(NotificationType::Error,
               wxGetTranslation("Error: OneDrive link could not be verified. Restarting link process."));
}

pplx::task<bool> OneDriveSession::RenewTokens()
{
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    return RefreshTokensInForm(RefreshToken()).then([self](bool renewed) {
        if (renewed) {
            std::lock_guard lock(self->m_AccountLock);
            self->m_Account.AccessToken = FromUtf8(self->AccessToken());
            self->m_Account.RefreshToken = FromUtf8(self->RefreshToken());
            StoreOneDriveAccount(self->m_Account);
        }
        return renewed;
    });
}

void OneDriveSession::Login(bool renewed)
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Signing into OneDrive."));
    const CloudDriveAccount account = Account();
    InstallAccessToken(ToUtf8(account.AccessToken), ToUtf8(account.RefreshToken));
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    cloud::WithJson(Client(GraphOrigin()).request(Request(methods::GET, "/v1.0/me/drive")))
        .then([self, renewed](pplx::task<cloud::JsonReply> reply) {
            try {
                const auto [status, json] = reply.get();
                if (status == status_codes::OK) {
                    Notify(NotificationType::CloudUpload,
                           wxString::Format(wxGetTranslation("OneDrive: Signed in as: \"%s\"."), OwnerOf(json).first));
                    self->CloseListener();
                    self->m_SignedIn = true;
                    return;
                }
                if (status == status_codes::Unauthorized && self->RefreshToken().empty()) {
                    self->InstallAccessToken({});
                    self->DoLinkProcess();
                    return;
                }
                // One renewal per sign-in: fresh tokens refused again are not renewed again.
                if (status == status_codes::Unauthorized && !renewed) {
                    self->RenewTokens().then([self](bool done) {
                        if (done)
                            self->Login(true);
                    });
                    return;
                }
                // Any other answer leaves the session signed out without a word to the user.
                HB_LOG_DEBUG(wxString::Format("The OneDrive sign-in was answered %d", static_cast<int>(status)));
            } catch (const std::exception& error) {
                cloud::TraceException(error, "OneDriveSession::Login", __LINE__);
                Notify(NotificationType::Warning, wxGetTranslation(kSignInFailed));
            }
        });
}

pplx::task<bool> OneDriveSession::BeginLinkProcess()
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Requesting OneDrive account information."));
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    return cloud::WithJson(Client(GraphOrigin()).request(Request(methods::GET, "/v1.0/me/drive")))
        .then([self](pplx::task<cloud::JsonReply> reply) {
            try {
                const auto [status, json] = reply.get();
                if (status != status_codes::OK)
                    return false;
                const auto [name, id] = OwnerOf(json);
                if (id.empty())
                    return false;
                Notify(NotificationType::CloudUpload,
                       wxString::Format(wxGetTranslation("OneDrive account linked: %s \"%s\"."), name, id));
                {
                    std::lock_guard lock(self->m_AccountLock);
                    self->m_Account.DisplayName = name;
                    self->m_Account.Email = id;
                    self->m_Account.AccessToken = FromUtf8(self->AccessToken());
                    self->m_Account.RefreshToken = FromUtf8(self->RefreshToken());
                    StoreOneDriveAccount(self->m_Account);
                }
                JobManager::Get().ResetAccountSetupPage(static_cast<int>(CloudProvider::OneDrive));
                return true;
            } catch (const std::exception& error) {
                cloud::TraceException(error, "OneDriveSession::BeginLinkProcess", __LINE__);
                return false;
            }
        });
}

void OneDriveSession::StoreBaseFolder(const std::string& id)
{
    if (id.empty())
        return;
    std::lock_guard lock(m_AccountLock);
    m_Account.BackupsBaseFolderId = FromUtf8(id);
    StoreOneDriveAccount(m_Account);
}

void OneDriveSession::CreateBackupsBaseFolder()
{
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    const std::string origin = GraphOrigin();
    cloud::WithJson(SendRenewing(origin, [] {
        http_request request = Request(methods::POST, "/v1.0/me/drive/root/children");
        cloud::SetTextBody(request,
                           R"({"@microsoft.graph.conflictBehavior":"fail","folder":{"childCount":0},"name":"Harbell"})",
                           "application/json");
        return request;
    })).then([self, origin](pplx::task<cloud::JsonReply> reply) {
        try {
            const auto [status, json] = reply.get();
            if (status == status_codes::Created) {
                self->StoreBaseFolder(cloud::JsonText(json, "id"));
                return;
            }
            if (status != status_codes::Conflict || ErrorCodeOf(json) != "nameAlreadyExists")
                return;
            cloud::WithJson(self->SendRenewing(origin, [] { return Request(methods::GET, "/v1.0/me/drive/root:/Harbell"); }))
                .then([self](pplx::task<cloud::JsonReply> found) {
                    try {
                        const auto [foundStatus, folder] = found.get();
                        if (foundStatus == status_codes::OK)
                            self->StoreBaseFolder(cloud::JsonText(folder, "id"));
                    } catch (const std::exception& error) {
                        cloud::TraceException(error, "OneDriveSession::CreateBackupsBaseFolder", __LINE__);
                    }
                });
        } catch (const std::exception& error) {
            cloud::TraceException(error, "OneDriveSession::CreateBackupsBaseFolder", __LINE__);
        }
    });
}

void OneDriveSession::UploadFile(const wxString& backupFile, const wxString& title, std::shared_ptr<UploadRun> run)
{
    auto upload = std::make_shared<Upload>();
    upload->BackupFile = backupFile;
    upload->Folder = title;
    upload->JobTitle = run->JobTitle();
    upload->UploadId = CloudStorageEngine::Get().AddStartedUpload("OneDrive", std::move(run));
    Notify(NotificationType::CloudUpload,
           wxString::Format(wxGetTranslation("OneDrive: Uploading backup: \"%s\"."), backupFile));
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    pplx::create_task([self, upload] {
        try {
            upload->TotalSize = cloud::FileSize(upload->BackupFile);
        } catch (const std::exception& error) {
            cloud::TraceException(error, "OneDriveSession::UploadFile", __LINE__);
            Notify(NotificationType::Warning,
                   wxString::Format(wxGetTranslation(kUploadFailedText), FromUtf8(error.what())));
            self->EndUpload(*upload, false);
            return;
        }
        BackgroundOperation::Get().Add(ActivityText(upload->BackupFile));
        upload->ActivityListed = true;
        CloudStorageEngine::Get().SetUploadProgress(upload->UploadId, 0, upload->TotalSize);
        if (self->StopIfCanceled(*upload))
            return;
        if (upload->TotalSize < OneDriveChunkSize)
            self->SmallFileUpload(upload);
        else
            self->LargeFileUpload(upload);
    });
}

void OneDriveSession::EndUpload(const Upload& upload, bool stored) const
{
    CloudStorageEngine& engine = CloudStorageEngine::Get();
    if (stored)
        engine.SetUploadProgress(upload.UploadId, upload.TotalSize, upload.TotalSize);
    else if (engine.IsCancelRequested(upload.UploadId))
        Notify(NotificationType::CloudUpload, CanceledUploadText("OneDrive", upload.BackupFile));
    engine.FinishUpload(upload.UploadId, stored ? OperationStatus::Successful : OperationStatus::Failed);
    if (upload.ActivityListed)
        BackgroundOperation::Get().Remove(ActivityText(upload.BackupFile));
    if (!stored)
        return;
    Job job = JobManager::Get().GetJob(upload.JobTitle);
    if (job.IsValid())
        BackupEngine::Get().UpdateBackupSyncStatus(job, upload.BackupFile, StorageService::OneDrive);
    Notify(NotificationType::CloudUpload,
           wxString::Format(wxGetTranslation("OneDrive: File: \"%s\" uploaded successfully."), upload.BackupFile));
}

bool OneDriveSession::StopIfCanceled(const Upload& upload) const
{
    if (!CloudStorageEngine::Get().IsCancelRequested(upload.UploadId))
        return false;
    EndUpload(upload, false);
    return true;
}

void OneDriveSession::SmallFileUpload(std::shared_ptr<Upload> upload)
{
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    std::vector<unsigned char> body;
    try {
        body = cloud::ReadFileRange(upload->BackupFile, 0, upload->TotalSize);
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
        Notify(NotificationType::Warning, wxString::Format(wxGetTranslation(kUploadFailedText), FromUtf8(error.what())));
        EndUpload(*upload, false);
        return;
    }
    const std::string path = upload->ItemPath() + ":/content";
    SendRenewing(GraphOrigin(),
                 [path, body = std::move(body)] {
                     http_request request = Request(methods::PUT, path);
                     request.set_body(body);
                     request.headers().set_content_type("application/octet-stream");
                     return request;
                 })
        .then([self, upload](pplx::task<http_response> reply) {
            try {
                const status_code status = reply.get().status_code();
                const bool stored = status == status_codes::OK || status == status_codes::Created;
                if (!stored)
                    Notify(NotificationType::Warning,
                           wxString::Format(wxGetTranslation("Failed to upload backup to OneDrive. Error: %d."),
                                            static_cast<int>(status)));
                self->EndUpload(*upload, stored);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "OneDriveSession::SmallFileUpload", __LINE__);
                Notify(NotificationType::Warning,
                       wxString::Format(wxGetTranslation(kUploadFailedText), FromUtf8(error.what())));
                self->EndUpload(*upload, false);
            }
        });
}

void OneDriveSession::LargeFileUpload(std::shared_ptr<Upload> upload)
{
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    const std::string path = upload->ItemPath() + ":/createUploadSession";
    cloud::WithJson(SendRenewing(GraphOrigin(), [path] { return Request(methods::POST, path); }))
        .then([self, upload](pplx::task<cloud::JsonReply> reply) {
            try {
                const auto [status, json] = reply.get();
                if (status != status_codes::OK) {
                    Notify(NotificationType::Warning,
                           wxString::Format(wxGetTranslation(kUploadFailedStatus), static_cast<int>(status)));
                    self->EndUpload(*upload, false);
                    return;
                }
                upload->SessionUrl = cloud::JsonText(json, "uploadUrl");
                if (upload->SessionUrl.empty())
                    throw std::runtime_error("the session answer holds no upload address");
                self->SendChunk(upload, 0);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "OneDriveSession::LargeFileUpload", __LINE__);
                Notify(NotificationType::Warning,
                       wxString::Format(wxGetTranslation(kUploadFailedText), FromUtf8(error.what())));
                self->EndUpload(*upload, false);
            }
        });
}

void OneDriveSession::SendChunk(std::shared_ptr<Upload> upload, std::uint64_t first)
{
    auto self = std::static_pointer_cast<OneDriveSession>(shared_from_this());
    CloudStorageEngine::Get().SetUploadProgress(upload->UploadId, first, upload->TotalSize);
    if (StopIfCanceled(*upload))
        return;
    const std::uint64_t length = std::min(OneDriveChunkSize, upload->TotalSize - first);
    const std::uint64_t last = first + length - 1;
    const bool lastChunk = last + 1 >= upload->TotalSize;
    pplx::task<http_response> sent;
    try {
        http_request request(methods::PUT);
        request.set_body(cloud::ReadFileRange(upload->BackupFile, first, length));
        request.headers().set_content_type("application/octet-stream");
        request.headers().add(header_names::content_range, "bytes " + std::to_string(first) + "-" +
                                                               std::to_string(last) + "/" +
                                                               std::to_string(upload->TotalSize));
        // The upload address carries its own authorization: a client without the account's token.
        client::http_client target(upload->SessionUrl, cloud::MakeHttpConfig());
        sent = target.request(request);
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
        Notify(NotificationType::Warning, wxString::Format(wxGetTranslation(kUploadFailedText), FromUtf8(error.what())));
        EndUpload(*upload, false);
        return;
    }
    sent.then([self, upload, first, length, lastChunk](pplx::task<http_response> reply) {
        status_code status = 0;
        try {
            status = reply.get().status_code();
        } catch (const std::exception& error) {
            // A chunk without an answer ends the upload; no further chunk is sent.
            cloud::TraceException(error, "OneDriveSession::SendChunk", __LINE__);
            Notify(NotificationType::Warning,
                   wxString::Format(wxGetTranslation(kUploadFailedText), FromUtf8(error.what())));
            self->EndUpload(*upload, false);
            return;
        }
        const bool stored = status == status_codes::OK || status == status_codes::Created;
        if (!stored && status != status_codes::Accepted)
            Notify(NotificationType::Warning,
                   wxString::Format(wxGetTranslation(kUploadFailedStatus), static_cast<int>(status)));
        if (lastChunk)
            self->EndUpload(*upload, stored);
        else
            self->SendChunk(upload, first + length);
    });
}
