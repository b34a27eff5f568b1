#pragma once

#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "core/backup/TaskReports.h"
#include "core/common/Utf8.h"
#include "core/settings/EmailAccount.h"
#include "tests/support/TestSupport.h"

// The one task-report fake of the engine tests: task logs and mails are recorded, each log
// written as a stand-in file. Backup, restore and driver tests all use this class.
class RecordingReports final : public TaskReports {
public:
    struct Pdf {
        std::vector<wxString> summary;
        std::vector<wxString> lines;
        wxString heading;
        wxString path;
    };
    struct Mail {
        wxString from;
        wxString subject;
        wxString text;
        std::vector<wxString> attachments;
    };
    bool PrintLogToPdf(const std::vector<wxString>& summary, const TextLines& lines, const wxString& heading,
                       const wxString& path) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pdfs.push_back({summary, lines.ToVector(), heading, path});
        if (m_pdfFails)
            return false;
        WriteFile(ToFsPath(path), "%PDF-1.4 test\n");
        return true;
    }
    MailResult SendMail(const EmailAccount& account, const wxString& subject, const wxString& text,
                        const std::vector<wxString>& attachments) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_mails.push_back({account.Email, subject, text, attachments});
        if (!m_mailProblem.empty())
            return {false, m_mailProblem};
        return {true, wxString()};
    }
    // From now on every mail fails with `problem`.
    void FailMails(const wxString& problem)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_mailProblem = problem;
    }
    std::vector<Pdf> Pdfs() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pdfs;
    }
    // From now on every log fails to be written, and no file appears.
    void FailPdfs()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pdfFails = true;
    }
    std::vector<Mail> Mails() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_mails;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Pdf> m_pdfs;
    std::vector<Mail> m_mails;
    bool m_pdfFails = false;
    wxString m_mailProblem;
};

// A restore sends no mail: restore fixtures call this when each test ends.
inline void ExpectNoMail(const RecordingReports& reports)
{
    for (const RecordingReports::Mail& mail : reports.Mails())
        ADD_FAILURE() << "a restore sends no mail, yet one was sent: " << mail.subject.utf8_string();
}
