#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <wx/string.h>

#include "core/jobs/Operation.h"
#include "core/remote/UploadRun.h"

// The notification of an upload the user cancelled.
wxString CanceledUploadText(const wxString& service, const wxString& backupFile);

// The operation of one cloud upload shown to the user: while it is listed, its job shows
// Running. Its window follows the upload's run (opened by the code that made the run).
class CloudUploadOperation : public Operation {
public:
    CloudUploadOperation(const wxString& service, const wxString& jobTitle);
    // Publishes the job's status and fixes the status text.
    void EndOperation(OperationStatus status) override;

    OperationStatus Status() const { return m_Status; }

private:
    OperationStatus m_Status = OperationStatus::Failed;
    bool m_Ended = false;
};

// The cloud uploads under way. A session announces each upload it starts and gets an
// upload id back; the main-thread pump lists one announced upload per tick as a
// CloudUploadOperation; the session finishes the upload by its id with its real outcome
// on every way the upload ends. A finish that comes before the upload is listed is kept
// and applied when it is listed, so no operation stays open.
//
// Each upload reports into its run: the bytes sent of the file's size, and its end. The
// run's Cancel (its window's Cancel button) cancels the upload: a session asks before each
// request whether its upload was cancelled and then stops; an upload that ends without
// being stored after that reads Canceled.
//
// Threads: announcing and finishing on any thread; the pump step on the GUI thread. The
// queue and the list have a lock each, never held across window work.
class CloudStorageEngine {
public:
    // The program's instance, or the one a test installed with ScopedInstance<CloudStorageEngine>.
    static CloudStorageEngine& Get();
    CloudStorageEngine() = default;  // a fresh instance for a test; the program uses Get()

    // From now on the run's Cancel cancels the upload.
    std::uint64_t AddStartedUpload(const wxString& service, std::shared_ptr<UploadRun> upload);
    // The upload's end, told to UploadObserver and into its run once.
    void FinishUpload(std::uint64_t uploadId, OperationStatus status);
    // The bytes of the upload sent so far, of its total, into its run.
    void SetUploadProgress(std::uint64_t uploadId, std::uint64_t sent, std::uint64_t total);
    // The upload stops at its session's next request; false when it has ended or is unknown.
    bool CancelUpload(std::uint64_t uploadId);
    bool IsCancelRequested(std::uint64_t uploadId) const;
    // The pump's started-upload step: lists the oldest announced upload, if any.
    void ServeStartedUpload();

    std::size_t ListedUploadCount() const;
    std::size_t StartedUploadCount() const;

private:
    struct StartedUpload {
        std::uint64_t Id;
        wxString Service;
        wxString JobTitle;
        std::shared_ptr<Run> Followed;  // the upload's run, which the status bar follows
    };

    struct Progress {
        std::shared_ptr<UploadRun> Upload;
        wxString JobTitle;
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
    // so that UploadObserver hears the job's bytes of them all).
    std::map<std::uint64_t, Progress> m_Progress;

    mutable std::mutex m_UploadsLock;
    std::map<std::uint64_t, CloudUploadOperation> m_Uploads;
    std::map<std::uint64_t, OperationStatus> m_EarlyFinishes;  // finished before being listed
};
