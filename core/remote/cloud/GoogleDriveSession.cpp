#include "core/remote/cloud/GoogleDriveSession.h"

#include <cpprest/filestream.h>
#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/jobs/JobManager.h"
#include "core/remote/UploadRun.h"
#include "core/remote/cloud/CloudHttp.h"
#include "core/settings/AccountFiles.h"

using namespace web::http;
using cloud::FromUtf8;
using cloud::ToUtf8;

namespace {

std::string ApiOrigin()
{
    return ToUtf8(GetCloudOrigin(CloudOrigin::GoogleApi));
}

http_request Get(const std::string& pathAndQuery)
{
    http_request request(methods::GET);
    request.set_request_uri(pathAndQuery);
    return request;
}

const char kAbout[] = "/drive/v3/about?fields=user%2FemailAddress%2Cuser%2FdisplayName";

std::pair<wxString, wxString> UserOf(const web::json::value& json)
{
    if (!json.is_object() || !json.has_field("user"))
        throw std::runtime_error("the answer names no user");
    const web::json::value& user = json.at("user");
    return {FromUtf8(cloud::JsonText(user, "displayName")), FromUtf8(cloud::JsonText(user, "emailAddress"))};
}

}  // namespace

std::shared_ptr<GoogleDriveSession> GoogleDriveSession::Create(const CloudDriveAccount& account)
{
    return std::shared_ptr<GoogleDriveSession>(new GoogleDriveSession(account));
}

GoogleDriveSession::GoogleDriveSession(const CloudDriveAccount& account)
    : OAuth2Session(CloudProvider::GoogleDrive, {CloudOrigin::GoogleApi},
                    ToUtf8(GetCloudOrigin(CloudOrigin::GoogleApi)) + "/auth/drive", {{"access_type", "offline"}}),
      m_Account(account)
{
}

CloudDriveAccount GoogleDriveSession::Account() const
{
    std::lock_guard lock(m_AccountLock);
    return m_Account;
}

void GoogleDriveSession::Start()
{
    if (!Account().AccessToken.empty()) {
        Login(false);
        return;
    }
    if (DoLinkProcess())
        Notify(NotificationType::Error,
               wxGetTranslation("Error: Google Drive link could not be verified. Restarting link process."));
}

void GoogleDriveSession::Relink()
{
    InstallAccessToken({});
    DoLinkProcess();
}

pplx::task<bool> GoogleDriveSession::RenewTokens()
{
    auto self = std::static_pointer_cast<GoogleDriveSession>(shared_from_this());
    return RefreshTokens(RefreshToken(), ToUtf8(GetCloudOrigin(CloudOrigin::GoogleOAuth)) + "/token", true)
        .then([self](bool renewed) {
            if (renewed) {
                std::lock_guard lock(self->m_AccountLock);
                self->m_Account.AccessToken = FromUtf8(self->AccessToken());
                self->m_Account.RefreshToken = FromUtf8(self->RefreshToken());
                StoreGoogleDriveAccount(self->m_Account);
            }
            return renewed;
        });
}

void GoogleDriveSession::Login(bool renewed)
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Signing into Google Drive."));
    const CloudDriveAccount account = Account();
    InstallAccessToken(ToUtf8(account.AccessToken), ToUtf8(account.RefreshToken));
    auto self = std::static_pointer_cast<GoogleDriveSession>(shared_from_this());
    cloud::WithJson(Client(ApiOrigin()).request(Get(kAbout))).then([self, renewed](pplx::task<cloud::JsonReply> reply) {
        try {
            const auto [status, json] = reply.get();
            if (status == status_codes::OK) {
                const auto [name, email] = UserOf(json);
                Notify(NotificationType::CloudUpload,
                       wxString::Format(wxGetTranslation("Google Drive: Signed in as: %s \"%s\""), name, email));
                self->CloseListener();
                self->m_SignedIn = true;
                return;
            }
            if (status == status_codes::Unauthorized && self->RefreshToken().empty()) {
                self->Relink();
                return;
            }
            // One renewal per sign-in: fresh tokens refused again are not renewed again.
            if (status == status_codes::Unauthorized && !renewed) {
                self->RenewTokens().then([self](bool done) {
                    if (done)
                        self->Login(true);
                    else
                        Notify(NotificationType::Warning,
                               wxGetTranslation("Unable to sign into Google Drive. Backups won't be uploaded."));
                });
                return;
            }
            throw std::runtime_error("the sign-in was answered " + std::to_string(status));
        } catch (const std::exception& error) {
            cloud::TraceException(error, "GoogleDriveSession::Login", __LINE__);
            Notify(NotificationType::Warning,
                   wxGetTranslation("Unable to sign into Google Drive. Backups won't be uploaded."));
        }
    });
}

pplx::task<bool> GoogleDriveSession::BeginLinkProcess()
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Requesting Google Drive account information."));
    auto self = std::static_pointer_cast<GoogleDriveSession>(shared_from_this());
    return cloud::WithJson(Client(ApiOrigin()).request(Get(kAbout))).then([self](pplx::task<cloud::JsonReply> reply) {
        try {
            const auto [status, json] = reply.get();
            if (status != status_codes::OK)
                return false;
            const auto [name, email] = UserOf(json);
            Notify(NotificationType::CloudUpload,
                   wxString::Format(wxGetTranslation("Google Drive account linked: %s \"%s\""), name, email));
            {
                std::lock_guard lock(self->m_AccountLock);
                self->m_Account.Email = email;
                self->m_Account.DisplayName = name;
                self->m_Account.AccessToken = FromUtf8(self->AccessToken());
                self->m_Account.RefreshToken = FromUtf8(self->RefreshToken());
                StoreGoogleDriveAccount(self->m_Account);
            }
            JobManager::Get().ResetAccountSetupPage(static_cast<int>(CloudProvider::GoogleDrive));
            return true;
        } catch (const std::exception& error) {
            cloud::TraceException(error, "GoogleDriveSession::BeginLinkProcess", __LINE__);
            return false;
        }
    });
}

void GoogleDriveSession::CreateBackupsBaseFolder()
{
    if (!Account().BackupsBaseFolderId.empty())
        return;
    auto self = std::static_pointer_cast<GoogleDriveSession>(shared_from_this());
    const std::string origin = ApiOrigin();
    cloud::WithJson(SendRenewing(origin, [] {
        http_request request(methods::POST);
        request.set_request_uri("/drive/v3/files");
        cloud::SetTextBody(request, R"({"mimeType":"application/vnd.google-apps.folder","name":"Harbell"})",
                          "application/json");
        return request;
    })).then([self](pplx::task<cloud::JsonReply> reply) {
        try {
            const auto [status, json] = reply.get();
            const std::string id = cloud::JsonText(json, "id");
            if (status != status_codes::OK || id.empty())
                return;
            std::lock_guard lock(self->m_AccountLock);
            self->m_Account.BackupsBaseFolderId = FromUtf8(id);
            StoreGoogleDriveAccount(self->m_Account);
        } catch (const std::exception& error) {
            cloud::TraceException(error, "GoogleDriveSession::CreateBackupsBaseFolder", __LINE__);
        }
    });
}

void GoogleDriveSession::UploadFailed(const wxString& backupFile, int code) const
{
    if (code > 0)
        Notify(NotificationType::Warning,
               wxString::Format(wxGetTranslation("Unable to upload backup to Google Drive. Error: %d."), code));
    else
        Notify(NotificationType::Success,
               wxString::Format(wxGetTranslation("Google Drive: File: \"%s\" upload failed."), backupFile));
}

void GoogleDriveSession::UploadFile(const wxString& backupFile, const wxString&, std::shared_ptr<UploadRun> upload)
{
    Notify(NotificationType::CloudUpload,
           wxString::Format(wxGetTranslation("Google Drive: Uploading backup: \"%s\""), backupFile));
    auto self = std::static_pointer_cast<GoogleDriveSession>(shared_from_this());
    cloud::WithJson(SendRenewing(ApiOrigin(), [] { return Get("/drive/v3/files/generateIds?count=1&space=drive"); }))
        .then([self, backupFile, upload](pplx::task<cloud::JsonReply> reply) {
            try {
                const auto [status, json] = reply.get();
                if (status == status_codes::Unauthorized) {
                    self->UploadFailed(backupFile, 0);
                    self->Relink();
                    return;
                }
                if (status != status_codes::OK) {
                    self->UploadFailed(backupFile, 0);
                    return;
                }
                if (!json.is_object() || !json.has_field("ids") || !json.at("ids").is_array() ||
                    json.at("ids").size() == 0 || !json.at("ids").at(0).is_string())
                    throw std::runtime_error("the answer holds no id");
                self->ResumableUploadSession(backupFile, upload);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "GoogleDriveSession::UploadFile", __LINE__);
                self->UploadFailed(backupFile, 190);
            }
        });
}

void GoogleDriveSession::ResumableUploadSession(const wxString& backupFile, std::shared_ptr<UploadRun> upload)
{
    auto self = std::static_pointer_cast<GoogleDriveSession>(shared_from_this());
    const std::string metadata = R"({"name":)" + cloud::AsciiJsonString(GetLastPathComponent(backupFile)) +
                                 R"(,"parents":[)" + cloud::AsciiJsonString(Account().BackupsBaseFolderId) + "]}";
    const wxString activity = wxString::Format("Uploading backup to Google Drive: \"%s\"", backupFile);
    std::uint64_t length = 0;
    try {
        length = cloud::FileSize(backupFile);
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
        UploadFailed(backupFile, 314);
        return;
    }
    SendRenewing(ApiOrigin(),
                 [metadata] {
                     http_request request(methods::POST);
                     request.set_request_uri("/upload/drive/v3/files/?uploadType=resumable");
                     cloud::SetTextBody(request, metadata, "application/json");
                     return request;
                 })
        .then([self, backupFile, activity, length](http_response response) {
            if (response.status_code() != status_codes::OK) {
                HB_LOG_DEBUG(wxString::Format("The upload session was refused: %d",
                                              static_cast<int>(response.status_code())));
                self->UploadFailed(backupFile, 0);
                if (response.status_code() == status_codes::Unauthorized)
                    self->Relink();
                return pplx::task_from_result(std::optional<status_code>());
            }
            if (!response.headers().has("Location"))
                throw std::runtime_error("the session answer has no Location");
            const std::string location = response.headers().find("Location")->second;
            BackgroundOperation::Get().Add(activity);
            return concurrency::streams::fstream::open_istream(ToFsBytes(backupFile))
                .then([self, location, length](concurrency::streams::istream stream) {
                    http_request request(methods::PUT);
                    request.set_body(stream, length, "application/octet-stream");
                    return self->Client(location).request(request).then([stream](pplx::task<http_response> put) {
                        concurrency::streams::istream(stream).close();
                        return std::optional<status_code>(put.get().status_code());
                    });
                })
                .then([activity](pplx::task<std::optional<status_code>> put) {
                    BackgroundOperation::Get().Remove(activity);
                    return put;
                });
        })
        .then([self, backupFile, upload](pplx::task<std::optional<status_code>> put) {
            try {
                const std::optional<status_code> status = put.get();
                if (!status)
                    return;
                if (*status != status_codes::OK) {
                    self->UploadFailed(backupFile, 0);
                    return;
                }
                Job job = JobManager::Get().GetJob(upload->JobTitle());
                if (job.IsValid())
                    BackupEngine::Get().UpdateBackupSyncStatus(job, backupFile, StorageService::GoogleDrive);
                Notify(NotificationType::CloudUpload,
                       wxString::Format(wxGetTranslation("Google Drive: File: \"%s\" uploaded successfully."),
                                        backupFile));
                upload->Finish(OperationStatus::Successful);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "GoogleDriveSession::ResumableUploadSession", __LINE__);
                self->UploadFailed(backupFile, 307);
            }
        });
}
