#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include <wx/string.h>

#include "core/jobs/Operation.h"

class UploadProgressWindow;

// The notification of an upload the user cancelled.
wxString CanceledUploadText(const wxString& service, const wxString& backupFile);

// The operation of one cloud upload shown to the user: while it is listed, its job shows
// Running and its upload progress window is open.
class CloudUploadOperation : public Operation {
public:
    // Opens the job's upload window titled "<service>: Backup Upload - Progress" (GUI thread).
    CloudUploadOperation(const wxString& service, const wxString& jobTitle);
    // Publishes the job's status, fixes the status text and shows the window completed.
    void EndOperation(OperationStatus status) override;

    OperationStatus Status() const { return m_Status; }

private:
    UploadProgressWindow* m_pDialog = nullptr;  // not owned
    OperationStatus m_Status = OperationStatus::Failed;
    bool m_Ended = false;
};

// The cloud uploads under way. A session announces each upload it starts and gets an
// upload id back; the main-thread pump lists one announced upload per tick as a
// CloudUploadOperation; the session finishes the upload by its id with its real outcome
// on every way the upload ends. A finish that comes before the upload is listed is kept
// and applied when it is listed, so no operation stays open.
//
// The job's upload window counts the bytes of all the job's uploads since the first of
// them began, and its Cancel button cancels those still under way: a session asks before each request whether its upload was
// cancelled and then stops; an upload that ends without being stored after that reads
// Canceled.
//
// Threads: announcing and finishing on any thread; the pump step on the GUI thread. The
// queue and the list have a lock each, never held across window work.
class CloudStorageEngine {
public:
    // The program's instance, or the one a test installed with ScopedInstance<CloudStorageEngine>.
    static CloudStorageEngine& Get();
    CloudStorageEngine() = default;  // a fresh instance for a test; the program uses Get()

    // `backupFile`: the file the upload sends, told to UploadObserver at its end.
    std::uint64_t AddStartedUpload(const wxString& service, const wxString& jobTitle,
                                   const wxString& backupFile = wxString());
    // The upload's end, told to UploadObserver once.
    void FinishUpload(std::uint64_t uploadId, OperationStatus status);
    // The bytes of the upload sent so far, of its total; shown in the job's window.
    void SetUploadProgress(std::uint64_t uploadId, std::uint64_t sent, std::uint64_t total);
    // Cancels every upload of the job still under way; returns how many.
    std::size_t CancelJobUploads(const wxString& jobTitle);
    bool IsCancelRequested(std::uint64_t uploadId) const;
    // The bytes sent and the total of the job's uploads since the first of them began.
    std::pair<std::int64_t, std::int64_t> JobCounts(const wxString& jobTitle) const;
    // The pump's started-upload step: lists the oldest announced upload, if any.
    void ServeStartedUpload();

    std::size_t ListedUploadCount() const;
    std::size_t StartedUploadCount() const;

private:
    struct StartedUpload {
        std::uint64_t Id;
        wxString Service;
        wxString JobTitle;
    };

    struct Progress {
        wxString Service;
        wxString JobTitle;
        wxString BackupFile;
        std::uint64_t Sent = 0;
        std::uint64_t Total = 0;
        bool CancelRequested = false;
        bool Finished = false;
    };

    std::pair<std::int64_t, std::int64_t> JobCountsLocked(const wxString& jobTitle) const;

    mutable std::mutex m_QueueLock;
    std::deque<StartedUpload> m_StartedUploadQueue;
    std::uint64_t m_NextId = 1;
    // Every job's uploads since the first of its latest ones began (the finished ones too,
    // so that the job's window counts them all).
    std::map<std::uint64_t, Progress> m_Progress;

    mutable std::mutex m_UploadsLock;
    std::map<std::uint64_t, CloudUploadOperation> m_Uploads;
    std::map<std::uint64_t, OperationStatus> m_EarlyFinishes;  // finished before being listed
};
