#include "core/backup/BackupPrompts.h"

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"

namespace {

// No windows: a job without a destination is not backed up, and the user learns why.
class HeadlessBackupPrompts final : public BackupPrompts {
public:
    std::optional<DestinationChoice> SelectBackupDestination(const Job& job) override
    {
        Logger::Get().AddNotification(
            NotificationType::Warning,
            wxString::Format(wxGetTranslation("Backup of \"%s\" not started: the job has no backup destination."),
                             job.Title));
        return std::nullopt;
    }
    bool AskCreateJobForFolder(const wxString& folder) override
    {
        HB_LOG_DEBUG(wxString::Format("No job backs up \"%s\"; no window to offer a new one", folder));
        return false;
    }
    bool AskSelectJob() override { return false; }
    std::optional<wxString> ChooseJob(const std::vector<wxString>&) override { return std::nullopt; }
    void RequestAttention() override {}
    void ShowJobBackups(const wxString&) override {}
};

}  // namespace

template <>
BackupPrompts& Service<BackupPrompts>::Default()
{
    static HeadlessBackupPrompts prompts;
    return prompts;
}
