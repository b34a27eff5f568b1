#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/remote/cloud/OAuth2Session.h"
#include "core/settings/CloudAccount.h"

// One OneDrive account on behalf of one job (or one account being linked), through
// Microsoft Graph. Links a newly authorized account (the drive owner's name and user id
// and both tokens into onedrive.cfg, then the folder "Harbell" at the drive's root and its
// id), signs in with the stored token, renewing both tokens once with the refresh token
// when Graph refuses it, and uploads each backup to "Harbell/<job folder>/<file>": below
// OneDriveChunkSize in one request, otherwise through an upload session in chunks sent
// one after the other. The upload session's address is the provider's own pre-signed
// one: chunks go there without the bearer token.
class OneDriveSession final : public OAuth2Session {
public:
    static constexpr std::uint64_t OneDriveChunkSize = 0x80000;

    static std::shared_ptr<OneDriveSession> Create(const CloudDriveAccount& account);

    void Start() override;
    void UploadFile(const wxString& backupFile, const wxString& title, std::shared_ptr<UploadRun> upload) override;

    CloudDriveAccount Account() const;

protected:
    pplx::task<bool> BeginLinkProcess() override;
    void CreateBackupsBaseFolder() override;
    pplx::task<bool> RenewTokens() override;

private:
    explicit OneDriveSession(const CloudDriveAccount& account);

    struct Upload;  // one upload's state, handed from step to step
    void Login(bool renewed);
    void StoreBaseFolder(const std::string& id);
    void SmallFileUpload(std::shared_ptr<Upload> upload);
    void LargeFileUpload(std::shared_ptr<Upload> upload);
    void SendChunk(std::shared_ptr<Upload> upload, std::uint64_t first);
    void EndUpload(const Upload& upload, bool stored) const;
    // Ends the upload as cancelled when the user cancelled it; true then.
    bool StopIfCanceled(const Upload& upload) const;

    mutable std::mutex m_AccountLock;
    CloudDriveAccount m_Account;
};
