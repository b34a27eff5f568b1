#include "core/common/DebugLog.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobPrompts.h"

namespace {

class HeadlessJobListView final : public JobListView {
public:
    void AddJobRow(const Job&) override {}
    void ShowNextActivity(const Job&, const wxString&, const wxString&) override {}
    void ShowJobStatus(const Job&, JobStatus) override {}
    void UpdateJobListHint() override {}
    void RefreshJobList() override {}
};

}  // namespace

template <>
JobListView& Service<JobListView>::Default()
{
    static HeadlessJobListView view;
    return view;
}

bool HeadlessJobPrompts::ConfirmInvalidJob(const wxString& title)
{
    HB_LOG_DEBUG(wxString::Format("Invalid job \"%s\" not offered for repair: no window", title));
    return false;
}

bool HeadlessJobPrompts::EditJob(Job& job, EditorStart)
{
    HB_LOG_DEBUG(wxString::Format("No job editor to open for \"%s\"", job.Title));
    return false;
}

std::optional<std::vector<size_t>> HeadlessJobPrompts::ChooseJobs(const std::vector<wxString>&, BundleMode)
{
    return std::nullopt;
}

bool HeadlessJobPrompts::ConfirmImportedCommands(const std::vector<ImportedCommand>&)
{
    return false;
}

std::optional<wxString> HeadlessJobPrompts::AskExportPath()
{
    return std::nullopt;
}

std::optional<wxString> HeadlessJobPrompts::AskImportPath()
{
    return std::nullopt;
}

void HeadlessJobPrompts::ShowMessage(MessageKind, const wxString& message, const wxString& extended)
{
    HB_LOG_DEBUG(message + " " + extended);
}

void HeadlessJobPrompts::ResetAccountSetupPage(int) {}

template <>
JobPrompts& Service<JobPrompts>::Default()
{
    static HeadlessJobPrompts prompts;
    return prompts;
}
