#pragma once

#include "core/backup/TaskReports.h"
#include "core/reports/wxMailer.h"

// The task reports of the program: task logs written by PrintLogToPdf and result mails
// sent by wxMailer. The program and the engine driver install one at start-up
// (TaskReports::Install) and keep it for the whole run.
//
// Any thread (the operations' log threads); each call builds its own document or
// transfer. A log that could not be written is reported to the user as a warning.
class PdfMailReports final : public TaskReports {
public:
    explicit PdfMailReports(const MailerOptions& mailer = {}) : m_Mailer(mailer) {}

    bool PrintLogToPdf(const std::vector<wxString>& summary, const TextLines& lines,
                       const wxString& heading, const wxString& path) override;
    MailResult SendMail(const EmailAccount& account, const wxString& subject, const wxString& text,
                  const std::vector<wxString>& attachments) override;

private:
    MailerOptions m_Mailer;
};

// Installs the program's task reports for the rest of the process; called once at start-up,
// before any task can end.
void InstallProgramTaskReports();
