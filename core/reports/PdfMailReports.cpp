#include "core/reports/PdfMailReports.h"

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/foundation/Logger.h"
#include "core/reports/PrintLogToPdf.h"
#include "core/reports/wxEmailMessage.h"

bool PdfMailReports::PrintLogToPdf(const std::vector<wxString>& summary, const TextLines& lines,
                                   const wxString& heading, const wxString& path)
{
    ReportStatus status;
    try {
        ::PrintLogToPdf document(summary, lines, heading, path);
        status = document.PrintLog();
    } catch (const std::exception& error) {
        status = ReportStatus::Fail(ReportError::Rendering, wxString::FromUTF8(error.what()));
    }
    if (status.Ok())
        return true;
    HB_LOG_DEBUG(wxString::Format("Task log \"%s\" not written: %s %s", path, status.message, status.detail));
    Logger::Get().AddNotification(
        NotificationType::Warning,
        wxString::Format(wxGetTranslation("The task log \"%s\" could not be written: %s"), path, status.message));
    return false;
}

MailResult PdfMailReports::SendMail(const EmailAccount& account, const wxString& subject, const wxString& text,
                                    const std::vector<wxString>& attachments)
{
    try {
        wxEmailMessage message;
        message.m_From = account.Email;
        message.m_To = account.Email;
        message.m_Subject = subject;
        message.m_Body = text;
        for (const wxString& path : attachments)
            message.m_Attachments.Add(path);
        // A message that cannot be built still goes to Send, which reports it like any
        // other failure.
        message.Finalize();
        wxMailer mailer(m_Mailer);
        mailer.m_User = account.Email;
        mailer.m_Password = account.Password;
        mailer.m_Url = wxString::Format("%s:%d", account.Server, account.Port);
        const ReportStatus status = mailer.Send(message);
        return {status.Ok(), status.message};
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Mail not sent: %s", wxString::FromUTF8(error.what())));
        return {false, wxGetTranslation("The mail could not be sent.")};
    }
}

void InstallProgramTaskReports()
{
    // Never destroyed: log threads may still be writing while the process ends.
    static PdfMailReports* reports = new PdfMailReports();
    TaskReports::Install(reports);
}
