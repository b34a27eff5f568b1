#include "core/remote/cloud/pCloudSession.h"

#include <cpprest/filestream.h>
#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/remote/UploadObserver.h"
#include "core/jobs/JobManager.h"
#include "core/remote/UploadRun.h"
#include "core/remote/cloud/CloudHttp.h"
#include "core/settings/AccountFiles.h"

using namespace web::http;
using cloud::FromUtf8;
using cloud::ToUtf8;

namespace {

using Reply = cloud::JsonReply;

wxString ActivityText(const wxString& backupFile)
{
    return wxString::Format("Uploading backup to pCloud: \"%s\"", backupFile);
}

std::int64_t Number(const web::json::value& json, const char* name)
{
    if (!json.is_object() || !json.has_field(name) || !json.at(name).is_number())
        throw std::runtime_error(std::string("the answer has no number ") + name);
    return json.at(name).as_number().to_int64();
}

// The pCloud id inside "metadata", or nothing.
std::optional<std::int64_t> MetadataFolderId(const web::json::value& json)
{
    if (!json.is_object() || !json.has_field("metadata"))
        return std::nullopt;
    return Number(json.at("metadata"), "folderid");
}

std::int32_t StoredId(std::int64_t id)
{
    if (id < 0 || id > INT32_MAX)
        throw std::runtime_error("the folder id does not fit the account record");
    return static_cast<std::int32_t>(id);
}

void Warn(const char* text, int code)
{
    UploadObserver::Get().OnNotice(NotificationType::Warning, wxString::Format(wxGetTranslation(text), code));
}

}  // namespace

std::shared_ptr<pCloudSession> pCloudSession::Create(const pCloudAccount& account)
{
    return std::shared_ptr<pCloudSession>(new pCloudSession(account));
}

pCloudSession::pCloudSession(const pCloudAccount& account)
    : OAuth2Session(CloudProvider::pCloud, {CloudOrigin::pCloudApi}), m_Account(account)
{
    for (const Job& job : JobManager::Get().GetJobs())
        if (!job.Title.empty())
            m_JobFolderIds[job.Title] = job.pCloud.FolderId;
}

pCloudAccount pCloudSession::Account() const
{
    std::lock_guard lock(m_AccountLock);
    return m_Account;
}

void pCloudSession::Start()
{
    if (!Account().AccessToken.empty()) {
        Login();
        return;
    }
    if (DoLinkProcess())
        Notify(NotificationType::Error,
               wxGetTranslation("Error: pCloud link could not be verified. Restarting link process."));
}

pplx::task<Reply> pCloudSession::PostApi(const std::string& pathAndQuery)
{
    http_request request(methods::POST);
    request.set_request_uri(pathAndQuery);
    return cloud::WithJson(Client(ToUtf8(GetCloudOrigin(CloudOrigin::pCloudApi))).request(request));
}

void pCloudSession::Login()
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Signing into pCloud."));
    InstallAccessToken(ToUtf8(Account().AccessToken));
    auto self = std::static_pointer_cast<pCloudSession>(shared_from_this());
    PostApi("/userinfo").then([self](pplx::task<Reply> reply) {
        try {
            const auto [status, json] = reply.get();
            if (status != status_codes::OK || Number(json, "result") != 0)
                throw std::runtime_error("the sign-in was refused");
            Notify(NotificationType::CloudUpload, wxString::Format(wxGetTranslation("pCloud: Signed in as: \"%s\""),
                                                                    FromUtf8(cloud::JsonText(json, "email"))));
            self->CloseListener();
            self->m_SignedIn = true;
        } catch (const std::exception& error) {
            cloud::TraceException(error, "pCloudSession::Login", __LINE__);
            Notify(NotificationType::Warning,
                   wxGetTranslation("Unable to sign into pCloud. Backups won't be uploaded."));
        }
    });
}

pplx::task<bool> pCloudSession::BeginLinkProcess()
{
    Notify(NotificationType::CloudUpload, wxGetTranslation("Requesting pCloud account information."));
    auto self = std::static_pointer_cast<pCloudSession>(shared_from_this());
    return PostApi("/userinfo").then([self](pplx::task<Reply> reply) {
        try {
            const auto [status, json] = reply.get();
            const wxString email = FromUtf8(cloud::JsonText(json, "email"));
            if (status != status_codes::OK || Number(json, "result") != 0 || email.empty())
                return false;
            Notify(NotificationType::CloudUpload,
                   wxString::Format(wxGetTranslation("pCloud Account linked: \"%s\""), email));
            {
                std::lock_guard lock(self->m_AccountLock);
                self->m_Account.Email = email;
                self->m_Account.DisplayName = email;
                self->m_Account.AccessToken = FromUtf8(self->AccessToken());
                AddPCloudAccount(self->m_Account);
            }
            JobManager::Get().ResetAccountSetupPage(static_cast<int>(CloudProvider::pCloud));
            return true;
        } catch (const std::exception& error) {
            cloud::TraceException(error, "pCloudSession::BeginLinkProcess", __LINE__);
            return false;
        }
    });
}

void pCloudSession::CreateBackupsBaseFolder()
{
    HB_LOG_DEBUG("pCloud (API v2): Creating Harbell Backups Folder");
    auto self = std::static_pointer_cast<pCloudSession>(shared_from_this());
    PostApi("/createfolderifnotexists?path=%2FHarbell&name=Harbell&folderid=0").then([self](pplx::task<Reply> reply) {
        try {
            const auto [status, json] = reply.get();
            const std::optional<std::int64_t> id = MetadataFolderId(json);
            if (status != status_codes::OK || Number(json, "result") != 0 || !id)
                return;
            std::lock_guard lock(self->m_AccountLock);
            RemovePCloudAccount(self->m_Account);
            self->m_Account.BackupsBaseFolderId = StoredId(*id);
            AddPCloudAccount(self->m_Account);
            HB_LOG_DEBUG("Root backup folder created: /Harbell");
        } catch (const std::exception& error) {
            cloud::TraceException(error, "pCloudSession::CreateBackupsBaseFolder", __LINE__);
        }
    });
}

void pCloudSession::UploadFile(const wxString& backupFile, const wxString& folderName,
                               std::shared_ptr<UploadRun> upload)
{
    Notify(NotificationType::CloudUpload,
           wxString::Format(wxGetTranslation("pCloud: Uploading backup: \"%s\""), backupFile));
    CreateJobSpecifcFolder(backupFile, folderName, upload);
}

void pCloudSession::CreateJobSpecifcFolder(const wxString& backupFile, const wxString& folderName,
                                           std::shared_ptr<UploadRun> upload)
{
    HB_LOG_DEBUG(wxString::Format("pCloud (API v2): Creating %s Backups Folder", folderName));
    const std::string base = std::to_string(Account().BackupsBaseFolderId);
    web::uri_builder path("/createfolder");
    path.append_query("name", ToUtf8(folderName));
    path.append_query("folderid", base);
    path.append_query("parentfolderid", base);
    auto self = std::static_pointer_cast<pCloudSession>(shared_from_this());
    PostApi(path.to_string()).then([self, backupFile, folderName, upload](pplx::task<Reply> reply) {
        try {
            const auto [status, json] = reply.get();
            if (status != status_codes::OK) {
                Notify(NotificationType::Error,
                       wxString::Format(wxGetTranslation("pCloud: Failed to create backup folder for job: \"%s\""),
                                        folderName));
                return;
            }
            if (Number(json, "result") == 0)
                if (const std::optional<std::int64_t> id = MetadataFolderId(json))
                    self->SaveJobFolderIds(folderName, *id);
            self->SmallFileUpload(backupFile, folderName, upload);
            HB_LOG_DEBUG(wxString::Format("Folder created: %s", folderName));
        } catch (const std::exception& error) {
            cloud::TraceException(error, "pCloudSession::CreateJobSpecifcFolder", __LINE__);
            Notify(NotificationType::Error,
                   wxString::Format(wxGetTranslation("pCloud: Failed to create backup folder for job: \"%s\""),
                                    folderName));
        }
    });
}

void pCloudSession::SaveJobFolderIds(const wxString& title, std::int64_t id)
{
    if (title.empty())
        return;
    {
        std::lock_guard lock(m_AccountLock);
        m_JobFolderIds[title] = id;
    }
    JobManager::Get().SetPCloudFolderId(title, StoredId(id));
}

void pCloudSession::SmallFileUpload(const wxString& backupFile, const wxString& folderName,
                                    std::shared_ptr<UploadRun> upload)
{
    auto self = std::static_pointer_cast<pCloudSession>(shared_from_this());
    std::int64_t folderId = 0;
    {
        std::lock_guard lock(m_AccountLock);
        if (const auto found = m_JobFolderIds.find(folderName); found != m_JobFolderIds.end())
            folderId = found->second;
    }
    web::uri_builder path("/uploadfile");
    path.append_query("filename", ToUtf8(GetLastPathComponent(backupFile)));
    path.append_query("folderid", std::to_string(folderId));
    const std::string target = path.to_string();
    const wxString activity = ActivityText(backupFile);
    concurrency::streams::fstream::open_istream(ToFsBytes(backupFile))
        .then([self, target, activity](pplx::task<concurrency::streams::istream> opened) {
            concurrency::streams::istream stream;
            std::uint64_t size = 0;
            try {
                stream = opened.get();
                size = static_cast<std::uint64_t>(stream.seek(0, std::ios_base::end));
                stream.seek(0, std::ios_base::beg);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "pCloudSession::SmallFileUpload", __LINE__);
                Warn(wxTRANSLATE("Unable to upload backup to pCloud. Error: %d."), 301);
                return pplx::task_from_result(std::optional<Reply>());
            }
            http_request request(methods::POST);
            request.set_request_uri(target);
            request.set_body(stream, size, "application/octet-stream");
            BackgroundOperation::Get().Add(activity);
            return self->Client(ToUtf8(GetCloudOrigin(CloudOrigin::pCloudApi)))
                .request(request)
                .then([](http_response response) {
                    return cloud::ReadReplyText(response).then([response](std::string text) {
                        return std::optional<Reply>(std::make_pair(response.status_code(), cloud::JsonOf(text)));
                    });
                })
                .then([stream](pplx::task<std::optional<Reply>> reply) {
                    concurrency::streams::istream(stream).close();
                    return reply;
                });
        })
        .then([self, backupFile, upload, activity](pplx::task<std::optional<Reply>> reply) {
            std::optional<Reply> answer;
            try {
                answer = reply.get();
                if (!answer)
                    return;  // the file could not be opened: reported already
            } catch (const std::exception& error) {
                cloud::TraceException(error, "pCloudSession::SmallFileUpload", __LINE__);
                BackgroundOperation::Get().Remove(activity);
                Warn(wxTRANSLATE("Unable to upload backup to pCloud. Error: %d."), 294);
                return;
            }
            BackgroundOperation::Get().Remove(activity);
            try {
                if (answer->first == status_codes::OK && Number(answer->second, "result") == 0) {
                    Job job = JobManager::Get().GetJob(upload->JobTitle());
                    if (job.IsValid())
                        BackupEngine::Get().UpdateBackupSyncStatus(job, backupFile, StorageService::PCloud);
                    Notify(NotificationType::CloudUpload,
                           wxString::Format(wxGetTranslation("pCloud: File: \"%s\" uploaded successfully."),
                                            backupFile));
                    upload->Finish(OperationStatus::Successful);
                    return;
                }
            } catch (const std::exception& error) {
                cloud::TraceException(error, "pCloudSession::SmallFileUpload", __LINE__);
            }
            Warn(wxTRANSLATE("Failed to upload backup to pCloud. Error: %d."), 288);
        });
}
