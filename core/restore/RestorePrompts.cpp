#include "core/restore/RestorePrompts.h"

#include <wx/intl.h>

#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"

namespace {

// No windows: nothing is restored anywhere the user did not choose, and the user learns why.
class HeadlessRestorePrompts final : public RestorePrompts {
public:
    std::optional<wxString> ChooseRestoreDestination(const Job& job) override
    {
        Logger::Get().AddNotification(
            NotificationType::Warning,
            wxString::Format(wxGetTranslation("Restore of \"%s\" not started: no destination folder was chosen."),
                             job.Title));
        return std::nullopt;
    }
    bool AskOverwriteFolder(const wxString&) override { return false; }
    bool AskDeletePartialFiles(const wxString&) override { return false; }
};

}  // namespace

template <>
RestorePrompts& Service<RestorePrompts>::Default()
{
    static HeadlessRestorePrompts prompts;
    return prompts;
}
