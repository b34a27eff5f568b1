#pragma once

#include <memory>
#include <mutex>

#include "core/remote/cloud/OAuth2Session.h"
#include "core/settings/CloudAccount.h"

// One Google Drive account on behalf of one job (or one account being linked). Links a
// newly authorized account (names and both tokens into gdrive.cfg, then the folder
// "Harbell" at the drive's root and its id), signs in with the stored token, renewing it
// once with the refresh token when Drive refuses it, and uploads each backup whole into
// "Harbell" through a resumable upload session. A request refused with 401 during an
// upload renews the tokens once and is sent again.
class GoogleDriveSession final : public OAuth2Session {
public:
    static std::shared_ptr<GoogleDriveSession> Create(const CloudDriveAccount& account);

    void Start() override;
    void UploadFile(const wxString& backupFile, const wxString& title, std::shared_ptr<UploadRun> upload) override;

    CloudDriveAccount Account() const;

protected:
    pplx::task<bool> BeginLinkProcess() override;
    void CreateBackupsBaseFolder() override;
    pplx::task<bool> RenewTokens() override;

private:
    explicit GoogleDriveSession(const CloudDriveAccount& account);

    void Login(bool renewed);
    void Relink();
    void ResumableUploadSession(const wxString& backupFile, std::shared_ptr<UploadRun> upload);
    void UploadFailed(const wxString& backupFile, int code) const;

    mutable std::mutex m_AccountLock;
    CloudDriveAccount m_Account;
};
