#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "core/remote/cloud/OAuth2Session.h"
#include "core/settings/CloudAccount.h"

// One pCloud account on behalf of one job (or one account being linked). Links a newly
// authorized account (its e-mail into pcloud.cfg, then the folder "/Harbell" and its id),
// signs in with the stored token, and uploads each backup whole into the job's own folder
// under "/Harbell", which it asks pCloud to create first. pCloud reports failures in the
// JSON "result" of an answer with status 200: only result 0 counts as done.
class pCloudSession final : public OAuth2Session {
public:
    static std::shared_ptr<pCloudSession> Create(const pCloudAccount& account);

    void Start() override;
    void UploadFile(const wxString& backupFile, const wxString& folderName, std::shared_ptr<UploadRun> upload) override;

    pCloudAccount Account() const;

protected:
    pplx::task<bool> BeginLinkProcess() override;
    void CreateBackupsBaseFolder() override;

private:
    explicit pCloudSession(const pCloudAccount& account);

    void Login();
    void CreateJobSpecifcFolder(const wxString& backupFile, const wxString& folderName,
                                std::shared_ptr<UploadRun> upload);
    void SmallFileUpload(const wxString& backupFile, const wxString& folderName, std::shared_ptr<UploadRun> upload);
    void SaveJobFolderIds(const wxString& title, std::int64_t id);
    pplx::task<std::pair<web::http::status_code, web::json::value>> PostApi(const std::string& pathAndQuery);

    mutable std::mutex m_AccountLock;
    pCloudAccount m_Account;
    std::map<wxString, std::int64_t> m_JobFolderIds;
};
