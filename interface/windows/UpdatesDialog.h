#pragma once

#include "core/app/HttpsTransfer.h"
#include "core/backup/UpdateInfo.h"
#include "interface/windows/UpdatesDialogBase.h"

// Offers one release. "Download Harbell" fetches the updater on a worker (the window stays
// responsive; the gauge follows the bytes received); the file is checked against the
// offer's size and SHA-256 and "Install Update" starts it only after checking it again.
// A refused download says why and nothing runs. Closing the window cancels a running
// download and waits for its worker. GUI thread, modal.
class UpdatesDialog final : public UpdatesDialogBase {
public:
    explicit UpdatesDialog(const UpdateInfo& info, const HttpsOptions& transfer = {});
    ~UpdatesDialog() override;

    // For tests: a download is running; the verified file; the refusal shown.
    bool IsDownloading() const { return m_Worker.joinable() && !m_Finished; }
    const std::string& DownloadedPath() const { return m_Path; }
    wxString StatusText() const;

    // The release notes as the window shows them: headings and blank lines as they are,
    // other lines after "- ", each line ended by CR LF.
    static wxString FormatNotes(const UpdateInfo& info);

protected:
    void OnDownload(wxCommandEvent& event) override;
    void OnInstall(wxCommandEvent& event) override;

private:
    void OnDownloadDone(bool ok, const std::string& path, const wxString& message);
    void StopWorker();

    UpdateInfo m_Info;
    HttpsOptions m_Transfer;
    std::string m_Path;
    wxString m_Refusal;
    std::thread m_Worker;
    std::atomic<bool> m_Cancel{false};
    std::atomic<bool> m_Finished{false};
};
