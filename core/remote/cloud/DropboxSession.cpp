#include "core/remote/cloud/DropboxSession.h"

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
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

const char kUploadFailed[] = wxTRANSLATE("Failed to upload backup to Dropbox. Error: %d.");

wxString ActivityText(const wxString& backupFile)
{
    return wxString::Format("Uploading backup to Dropbox: \"%s\"", backupFile);
}

std::string DisplayNameOf(const web::json::value& json)
{
    if (json.is_object() && json.has_field("name"))
        return cloud::JsonText(json.at("name"), "display_name");
    return {};
}

}  // namespace

struct DropboxSession::Upload {
    wxString BackupFile;
    wxString Title;
    wxString JobTitle;
    std::uint64_t UploadId = 0;
    std::uint64_t TotalSize = 0;
    std::uint64_t Offset = 0;
    std::string SessionId;
    std::string RemotePath() const
    {
        return ToUtf8("/Harbell/" + Title + "/" + GetLastPathComponent(BackupFile));
    }
};

std::shared_ptr<DropboxSession> DropboxSession::Create(const CloudAccount& account)
{
    return std::shared_ptr<DropboxSession>(new DropboxSession(account));
}

DropboxSession::DropboxSession(const CloudAccount& account)
    : OAuth2Session(CloudProvider::Dropbox,
                    {CloudOrigin::DropboxApi, CloudOrigin::DropboxContent, CloudOrigin::DropboxOAuth}),
      m_Account(account)
{
}

CloudAccount DropboxSession::Account() const
{
    std::lock_guard lock(m_AccountLock);
    return m_Account;
}

void DropboxSession::Start()
{
    if (!Account().AccessToken.empty()) {
        Login();
        return;
    }
    if (DoLinkProcess())
        Notify(NotificationType::Error,
               wxGetTranslation("Error: Dropbox link could not be verified. Restarting link process."));
}

pplx::task<http_response> DropboxSession::Post(CloudOrigin origin, const std::string& path,
                                               std::vector<unsigned char> body, const std::string& apiArgument)
{
    http_request request(methods::POST);
    request.set_request_uri(path);
    if (!apiArgument.empty())
        request.headers().add("Dropbox-API-Arg", apiArgument);
    request.set_body(std::move(body));
    request.headers().set_content_type("application/octet-stream");
    return Client(ToUtf8(GetCloudOrigin(origin))).request(request);
}

pplx::task<http_response> DropboxSession::PostJson(const std::string& path, const std::string& json)
{
    http_request request(methods::POST);
    request.set_request_uri(path);
    if (!json.empty())
        cloud::SetTextBody(request, json, "application/json");
    return Client(ToUtf8(GetCloudOrigin(CloudOrigin::DropboxApi))).request(request);
}

void DropboxSession::Login()
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Signing into Dropbox."));
    InstallAccessToken(ToUtf8(Account().AccessToken));
    auto self = std::static_pointer_cast<DropboxSession>(shared_from_this());
    cloud::WithJson(PostJson("/2/users/get_current_account", {}))
        .then([self](pplx::task<cloud::JsonReply> reply) {
            try {
                const auto [status, json] = reply.get();
                if (status != status_codes::OK)
                    throw std::runtime_error("the account query answered " + std::to_string(status));
                Notify(NotificationType::CloudUpload,
                       wxString::Format(wxGetTranslation("Dropbox: Signed in as: %s \"%s\""),
                                        FromUtf8(DisplayNameOf(json)), FromUtf8(cloud::JsonText(json, "email"))));
                self->CloseListener();
                self->m_SignedIn = true;
            } catch (const std::exception& error) {
                cloud::TraceException(error, "DropboxSession::Login", __LINE__);
                Notify(NotificationType::Warning,
                       wxGetTranslation("Unable to sign into Dropbox. Backups won't be uploaded."));
            }
        });
}

pplx::task<bool> DropboxSession::BeginLinkProcess()
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Getting Dropbox account details."));
    auto self = std::static_pointer_cast<DropboxSession>(shared_from_this());
    return cloud::WithJson(PostJson("/2/users/get_current_account", {}))
        .then([self](pplx::task<cloud::JsonReply> reply) {
            try {
                const auto [status, json] = reply.get();
                if (status != status_codes::OK)
                    return false;
                const wxString name = FromUtf8(DisplayNameOf(json));
                const wxString email = FromUtf8(cloud::JsonText(json, "email"));
                if (name.empty() && email.empty())
                    return false;
                Notify(NotificationType::CloudUpload,
                       wxString::Format(wxGetTranslation("Dropbox account linked: %s \"%s\""), name, email));
                CloudAccount account;
                {
                    std::lock_guard lock(self->m_AccountLock);
                    self->m_Account.Email = email;
                    self->m_Account.DisplayName = name;
                    self->m_Account.AccessToken = FromUtf8(self->AccessToken());
                    account = self->m_Account;
                }
                AddDropboxAccount(account);
                JobManager::Get().ResetAccountSetupPage(static_cast<int>(CloudProvider::Dropbox));
                return true;
            } catch (const std::exception& error) {
                cloud::TraceException(error, "DropboxSession::BeginLinkProcess", __LINE__);
                return false;
            }
        });
}

void DropboxSession::CreateBackupsBaseFolder()
{
    PostJson("/2/files/create_folder_v2", R"({"autorename":false,"path":"/Harbell"})")
        .then([](pplx::task<http_response> reply) {
            try {
                HB_LOG_DEBUG(wxString::Format("Dropbox base folder: %d", static_cast<int>(reply.get().status_code())));
            } catch (const std::exception& error) {
                cloud::TraceException(error, "DropboxSession::CreateBackupsBaseFolder", __LINE__);
            }
        });
}

void DropboxSession::UploadFile(const wxString& backupFile, const wxString& title, std::shared_ptr<UploadRun> run)
{
    auto upload = std::make_shared<Upload>();
    upload->BackupFile = backupFile;
    upload->Title = title;
    upload->JobTitle = run->JobTitle();
    upload->UploadId = CloudStorageEngine::Get().AddStartedUpload("Dropbox", std::move(run));
    Notify(NotificationType::CloudUpload,
           wxString::Format(wxGetTranslation("Dropbox: Uploading backup: \"%s\""), backupFile));
    auto self = std::static_pointer_cast<DropboxSession>(shared_from_this());
    pplx::create_task([self, upload] {
        try {
            upload->TotalSize = cloud::FileSize(upload->BackupFile);
        } catch (const std::exception& error) {
            cloud::TraceException(error, "DropboxSession::UploadFile", __LINE__);
            self->EndUpload(*upload, false, 156, false);
            return;
        }
        BackgroundOperation::Get().Add(ActivityText(upload->BackupFile));
        CloudStorageEngine::Get().SetUploadProgress(upload->UploadId, 0, upload->TotalSize);
        if (self->StopIfCanceled(*upload))
            return;
        if (upload->TotalSize < DropboxChunkSize)
            self->SmallFileUpload(upload);
        else
            self->LargeFileUpload(upload);
    });
}

void DropboxSession::EndUpload(const Upload& upload, bool stored, int failureCode, bool withFullStop)
{
    BackgroundOperation::Get().Remove(ActivityText(upload.BackupFile));
    CloudStorageEngine& engine = CloudStorageEngine::Get();
    if (stored) {
        engine.SetUploadProgress(upload.UploadId, upload.TotalSize, upload.TotalSize);
        // Recorded before it is announced: whoever reads the announcement finds the mark.
        Job job = JobManager::Get().GetJob(upload.JobTitle);
        if (job.IsValid())
            BackupEngine::Get().UpdateBackupSyncStatus(job, upload.BackupFile, StorageService::Dropbox);
        Notify(NotificationType::CloudUpload,
               wxString::Format(wxGetTranslation("Dropbox: File: \"%s\" uploaded successfully."), upload.BackupFile));
    } else if (engine.IsCancelRequested(upload.UploadId)) {
        Notify(NotificationType::CloudUpload, CanceledUploadText("Dropbox", upload.BackupFile));
    } else {
        const wxString text = withFullStop ? wxString(kUploadFailed) : wxString(kUploadFailed).BeforeLast('.');
        Notify(NotificationType::Warning, wxString::Format(wxGetTranslation(text), failureCode));
    }
    engine.FinishUpload(upload.UploadId, stored ? OperationStatus::Successful : OperationStatus::Failed);
}

bool DropboxSession::StopIfCanceled(const Upload& upload)
{
    if (!CloudStorageEngine::Get().IsCancelRequested(upload.UploadId))
        return false;
    EndUpload(upload, false, 0);
    return true;
}

void DropboxSession::SmallFileUpload(std::shared_ptr<Upload> upload)
{
    auto self = std::static_pointer_cast<DropboxSession>(shared_from_this());
    std::vector<unsigned char> body;
    try {
        body = cloud::ReadFileRange(upload->BackupFile, 0, upload->TotalSize);
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
        EndUpload(*upload, false, 264);
        return;
    }
    const std::string argument = R"({"autorename":false,"mode":"add","mute":false,"path":)" +
                                 cloud::AsciiJsonString(FromUtf8(upload->RemotePath())) + "}";
    Post(CloudOrigin::DropboxContent, "/2/files/upload", std::move(body), argument)
        .then([self, upload](pplx::task<http_response> reply) {
            try {
                const status_code status = reply.get().status_code();
                if (status != status_codes::OK)
                    HB_LOG_DEBUG(wxString::Format("Dropbox upload answered %d", static_cast<int>(status)));
                self->EndUpload(*upload, status == status_codes::OK, 251);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "DropboxSession::SmallFileUpload", __LINE__);
                self->EndUpload(*upload, false, 251);
            }
        });
}

namespace {

std::string Cursor(const std::string& sessionId, std::uint64_t offset)
{
    return R"({"offset":)" + std::to_string(offset) + R"(,"session_id":)" +
           cloud::AsciiJsonString(FromUtf8(sessionId)) + "}";
}

}  // namespace

void DropboxSession::LargeFileUpload(std::shared_ptr<Upload> upload)
{
    auto self = std::static_pointer_cast<DropboxSession>(shared_from_this());
    std::vector<unsigned char> chunk;
    try {
        chunk = cloud::ReadFileRange(upload->BackupFile, 0, DropboxChunkSize);
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
        EndUpload(*upload, false, 466);
        return;
    }
    cloud::WithJson(
        Post(CloudOrigin::DropboxContent, "/2/files/upload_session/start", std::move(chunk), R"({"close":false})"))
        .then([self, upload](pplx::task<cloud::JsonReply> reply) {
            try {
                const auto [status, json] = reply.get();
                if (status != status_codes::OK) {
                    self->EndUpload(*upload, false, 447);
                    return;
                }
                upload->SessionId = cloud::JsonText(json, "session_id");
                if (upload->SessionId.empty())
                    throw std::runtime_error("the start reply holds no session id");
                upload->Offset = DropboxChunkSize;
                self->AppendChunks(upload);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "DropboxSession::LargeFileUpload", __LINE__);
                self->EndUpload(*upload, false, 453);
            }
        });
}

void DropboxSession::AppendChunks(std::shared_ptr<Upload> upload)
{
    CloudStorageEngine::Get().SetUploadProgress(upload->UploadId, upload->Offset, upload->TotalSize);
    if (StopIfCanceled(*upload))
        return;
    if (upload->TotalSize - upload->Offset < DropboxChunkSize) {
        FinishChunks(upload);
        return;
    }
    auto self = std::static_pointer_cast<DropboxSession>(shared_from_this());
    std::vector<unsigned char> chunk;
    try {
        chunk = cloud::ReadFileRange(upload->BackupFile, upload->Offset, DropboxChunkSize);
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
        EndUpload(*upload, false, 453);
        return;
    }
    const std::string argument = R"({"close":false,"cursor":)" + Cursor(upload->SessionId, upload->Offset) + "}";
    Post(CloudOrigin::DropboxContent, "/2/files/upload_session/append_v2", std::move(chunk), argument)
        .then([self, upload](pplx::task<http_response> reply) {
            try {
                if (reply.get().status_code() != status_codes::OK)
                    Notify(NotificationType::Warning, wxString::Format(wxGetTranslation(kUploadFailed), 425));
            } catch (const std::exception& error) {
                cloud::TraceException(error, "DropboxSession::AppendChunks", __LINE__);
                Notify(NotificationType::Warning, wxString::Format(wxGetTranslation(kUploadFailed), 431));
            }
            upload->Offset += DropboxChunkSize;
            self->AppendChunks(upload);
        });
}

void DropboxSession::FinishChunks(std::shared_ptr<Upload> upload)
{
    auto self = std::static_pointer_cast<DropboxSession>(shared_from_this());
    std::vector<unsigned char> rest;
    try {
        rest = cloud::ReadFileRange(upload->BackupFile, upload->Offset, upload->TotalSize - upload->Offset);
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
        EndUpload(*upload, false, 453);
        return;
    }
    const std::string argument = R"({"commit":{"autorename":true,"mode":"add","mute":false,"path":)" +
                                 cloud::AsciiJsonString(FromUtf8(upload->RemotePath())) +
                                 R"(},"cursor":)" + Cursor(upload->SessionId, upload->Offset) + "}";
    Post(CloudOrigin::DropboxContent, "/2/files/upload_session/finish", std::move(rest), argument)
        .then([self, upload](pplx::task<http_response> reply) {
            try {
                self->EndUpload(*upload, reply.get().status_code() == status_codes::OK, 383);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "DropboxSession::FinishChunks", __LINE__);
                self->EndUpload(*upload, false, 389);
            }
        });
}
