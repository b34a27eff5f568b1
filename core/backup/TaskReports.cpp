#include "core/backup/TaskReports.h"

#include "core/common/DebugLog.h"

namespace {

// Stands in until the reports subsystem installs itself.
class NoTaskReports final : public TaskReports {
public:
    bool PrintLogToPdf(const std::vector<wxString>&, const TextLines&, const wxString& heading,
                       const wxString& path) override
    {
        HB_LOG_DEBUG(wxString::Format("No task-log writer: \"%s\" not written to \"%s\"", heading, path));
        return false;
    }
    MailResult SendMail(const EmailAccount& account, const wxString& subject, const wxString&,
                        const std::vector<wxString>&) override
    {
        HB_LOG_DEBUG(wxString::Format("No mailer: \"%s\" not sent to %s", subject, account.Email));
        return {false, "No mailer."};
    }
};

}  // namespace

template <>
TaskReports& Service<TaskReports>::Default()
{
    static NoTaskReports none;
    return none;
}
