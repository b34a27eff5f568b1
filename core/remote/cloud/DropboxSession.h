#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/remote/cloud/OAuth2Session.h"
#include "core/settings/CloudAccount.h"

// One Dropbox account on behalf of one job (or one account being linked). Links a newly
// authorized account (its names into dropbox.cfg, then the base folder "/Harbell"),
// signs in with the stored token, and uploads backups to "/Harbell/<job folder>/<file>":
// below DropboxChunkSize in one request, otherwise through an upload session in chunks
// sent one after the other. Uploads are announced to CloudStorageEngine and finished
// there with their outcome; a stored upload is marked in the job's catalogue.
class DropboxSession final : public OAuth2Session {
public:
    static constexpr std::uint64_t DropboxChunkSize = 0x80000;

    static std::shared_ptr<DropboxSession> Create(const CloudAccount& account);

    void Start() override;
    void UploadFile(const wxString& backupFile, const wxString& title, std::shared_ptr<UploadRun> upload) override;

    CloudAccount Account() const;

protected:
    pplx::task<bool> BeginLinkProcess() override;
    void CreateBackupsBaseFolder() override;

private:
    explicit DropboxSession(const CloudAccount& account);

    struct Upload;  // one upload's state, handed from step to step
    void Login();
    void SmallFileUpload(std::shared_ptr<Upload> upload);
    void LargeFileUpload(std::shared_ptr<Upload> upload);
    void AppendChunks(std::shared_ptr<Upload> upload);
    void FinishChunks(std::shared_ptr<Upload> upload);
    void EndUpload(const Upload& upload, bool stored, int failureCode, bool withFullStop = true);
    // Ends the upload as cancelled when the user cancelled it; true then.
    bool StopIfCanceled(const Upload& upload);
    pplx::task<web::http::http_response> Post(CloudOrigin origin, const std::string& path,
                                              std::vector<unsigned char> body, const std::string& apiArgument);
    pplx::task<web::http::http_response> PostJson(const std::string& path, const std::string& json);

    mutable std::mutex m_AccountLock;
    CloudAccount m_Account;
};
