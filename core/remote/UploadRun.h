#pragma once

#include <future>
#include <memory>
#include <mutex>

#include <wx/string.h>

#include "core/jobs/Run.h"
#include "core/remote/UploadObserver.h"

// One upload of a backup to one service, for the run its caller made and holds: it ends
// that run and makes the upload's typed result ready, both once. An upload let go before
// it was finished (a session that gave up on it, one dropped as a second copy of an upload
// under way, a worker that could not start) ends Failed when its last holder lets it go.
//
// Threads: any; the first Finish decides the end.
class UploadRun {
public:
    // `run`: the caller's run of kind Upload; its job title is the upload's. Starts the run
    // with the service as its caption and the file as its backup file.
    UploadRun(const wxString& service, std::shared_ptr<Run> run, const wxString& file);
    ~UploadRun();
    UploadRun(const UploadRun&) = delete;
    UploadRun& operator=(const UploadRun&) = delete;

    const std::shared_ptr<Run>& GetRun() const { return m_Run; }
    const wxString& Service() const { return m_Service; }
    const wxString& File() const { return m_File; }
    wxString JobTitle() const { return m_Run->JobTitle(); }
    std::shared_future<UploadResult> Result() const { return m_Future; }

    // A line of the upload's run, shown in whatever follows it.
    void AddLine(const wxString& text) const { m_Run->AddLine(text, true); }
    // Ends the run with `status` and `message` (the user's text, may be empty) and makes
    // the result ready. False when the upload had ended already.
    bool Finish(OperationStatus status, const wxString& message = wxString());

private:
    const wxString m_Service;
    const std::shared_ptr<Run> m_Run;
    const wxString m_File;
    std::mutex m_Lock;
    bool m_Finished = false;
    std::promise<UploadResult> m_Promise;
    std::shared_future<UploadResult> m_Future;
};
