#include "core/common/DebugLog.h"
#include "core/foundation/InterfaceManager.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobPrompts.h"

namespace {

class HeadlessJobListView final : public JobListView {
public:
    void AddJobRow(const Job&) override {}
    void SetJobCellText(const wxString&, const Job&, int) override {}
    void ShowJobStatus(const Job& job, JobStatus status) override
    {
        InterfaceManager::Get().SetJobStatusText(job.Title, static_cast<int>(status));
    }
    void UpdateJobListHint() override {}
    void RefreshJobList() override {}
};

class HeadlessJobPrompts final : public JobPrompts {
public:
    bool ConfirmInvalidJob(const wxString& title) override
    {
        HB_LOG_DEBUG(wxString::Format("Invalid job \"%s\" not offered for repair: no window", title));
        return false;
    }
    bool EditJob(Job&) override { return false; }
    std::optional<std::vector<wxString>> ChooseJobs(const std::vector<wxString>&, BundleMode) override
    {
        return std::nullopt;
    }
    bool ConfirmImportedCommands(const std::vector<ImportedCommand>&) override { return false; }
    std::optional<wxString> AskExportPath() override { return std::nullopt; }
    std::optional<wxString> AskImportPath() override { return std::nullopt; }
    void ShowMessage(MessageKind, const wxString& message, const wxString& extended) override
    {
        HB_LOG_DEBUG(message + " " + extended);
    }
    void ResetAccountSetupPage(int) override {}
};

}  // namespace

template <>
JobListView& Service<JobListView>::Default()
{
    static HeadlessJobListView view;
    return view;
}

template <>
JobPrompts& Service<JobPrompts>::Default()
{
    static HeadlessJobPrompts prompts;
    return prompts;
}
