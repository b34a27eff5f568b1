#pragma once

#include <vector>

#include <wx/string.h>

#include "core/common/TextLines.h"
#include "core/settings/EmailAccount.h"
#include "platform/Service.h"

// The task-log document writer and the result mailer of the reports subsystem, as the
// backup and restore operations use them. Until that subsystem installs itself every
// call only writes a debug line and answers false, so runs end normally without it.
//
// Whether a mail went, and if not why, in the user's words.
struct MailResult {
    bool Sent = false;
    wxString Problem;
    explicit operator bool() const { return Sent; }
};

// Called on the operations' log threads (any thread); implementations must not throw
// and must not touch a window.
class TaskReports {
public:
    virtual ~TaskReports() = default;
    // Writes the task log: heading, "Task Summary:" with the summary texts, "Task Details:"
    // with the log lines, saved at `path`. False when nothing was written.
    virtual bool PrintLogToPdf(const std::vector<wxString>& summary, const TextLines& lines,
                               const wxString& heading, const wxString& path) = 0;
    // Sends one message from the account to its own address. When not sent, the mailer
    // also reports its own error to the user.
    virtual MailResult SendMail(const EmailAccount& account, const wxString& subject, const wxString& text,
                          const std::vector<wxString>& attachments) = 0;

    static TaskReports& Get() { return Service<TaskReports>::Get(); }
    static void Install(TaskReports* reports) { Service<TaskReports>::Slot().store(reports); }
};
