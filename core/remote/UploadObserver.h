#pragma once

#include <cstdint>

#include <wx/string.h>

#include "core/foundation/Notification.h"
#include "core/jobs/Operation.h"
#include "platform/Service.h"

// How one upload of a backup ended, for whoever watches it.
struct UploadResult {
    wxString service;   // "FTP", "Dropbox", "OneDrive"
    wxString jobTitle;
    wxString file;      // the backup uploaded
    OperationStatus status = OperationStatus::Failed;
    wxString message;   // FTP: the upload's closing notice; cloud: empty, the session's notices tell it
};

// What the uploads tell whoever shows them, in their own terms: their notices (routing,
// sign-in, an upload started, stored or not), the bytes a job's cloud uploads have sent,
// and how each upload ended.
//
// The default observer passes the notices to the notifications (the upload's window follows
// its run, not this observer); a test or the headless driver installs its
// own with ScopedInstance<UploadObserver>, usually passing every call on to Default()
// as well.
//
// Threads: any (the backup worker, the GUI thread, an FTP upload worker, the HTTP
// library's threads). Calls about one upload arrive in order. Implementations return at
// once, never throw and never touch a window.
class UploadObserver {
public:
    virtual ~UploadObserver() = default;
    // A notice of the uploads, shown as a notification of that kind.
    virtual void OnNotice(NotificationType kind, const wxString& text) = 0;
    // The bytes sent and the total of the job's cloud uploads since the first of them began.
    virtual void OnProgress(const wxString& jobTitle, std::int64_t sent, std::int64_t total) = 0;
    // An upload that began has ended: FTP after its closing notice; a cloud upload once its
    // session has finished it (a cancelled one reads Canceled).
    virtual void OnFinished(const UploadResult& result) = 0;

    // The installed observer (ScopedInstance<UploadObserver>), else Default().
    static UploadObserver& Get();
    static UploadObserver& Default();  // the notifications'
};
