#include "core/restore/RestoreSteps.h"

#include <filesystem>
#include <system_error>

#include <wx/intl.h>

#include "core/backup/RunLog.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/RestoreStaging.h"

namespace fs = std::filesystem;

namespace restore_steps {

void Line(const Job& job, const wxString& text, bool show)
{
    RunLog::Get().AddLine(RunKind::Restore, job.Title, text, show);
}

void SummaryText(const Job& job, const wxString& text)
{
    RunLog::Get().QueueText(RunKind::Restore, job.Title, text);
}

wxString WithoutTrailingSeparator(const wxString& path)
{
    wxString result = path;
    while (result.length() > 1 && result.Last() == kPathSeparator)
        result.RemoveLast();
    return result;
}

bool IsFolder(const wxString& path)
{
    std::error_code ec;
    return fs::is_directory(ToFsPath(WithoutTrailingSeparator(path)), ec);
}

bool IsRegularFile(const wxString& path)
{
    std::error_code ec;
    return fs::is_regular_file(ToFsPath(path), ec);
}

bool RemoveTree(const wxString& path, wxString* reason)
{
    std::error_code ec;
    fs::remove_all(ToFsPath(WithoutTrailingSeparator(path)), ec);
    if (ec) {
        HB_LOG_DEBUG(wxString::Format("Cannot remove \"%s\": %s", path, wxString::FromUTF8(ec.message())));
        if (reason)
            *reason = wxString::FromUTF8(ec.message());
    }
    return !ec;
}

std::optional<RestoreDestination> ChooseDestination(const Job& job, OperationStatus& status)
{
    RestorePrompts& prompts = RestorePrompts::Get();
    const std::optional<wxString> chosen = prompts.ChooseRestoreDestination(job);
    if (!chosen || chosen->empty()) {
        Logger::Get().HideRestoreDialog(job.Title);
        status = OperationStatus::Canceled;
        return std::nullopt;
    }
    RestoreDestination result;
    result.chosenFolder = WithTrailingSeparator(*chosen);
    const std::optional<wxString> named = SafeJoin(result.chosenFolder, job.Title);
    if (!named) {
        Line(job, wxString::Format(wxGetTranslation("The job's title cannot name a folder in \"%s\". Restore failed."),
                                   result.chosenFolder));
        status = OperationStatus::Failed;
        return std::nullopt;
    }
    result.destination = WithTrailingSeparator(*named);
    // What an interrupted restore left is put right before the destination is looked at.
    RecoverInterruptedRestore(job, result.chosenFolder, result.destination);
    // Overwriting never removes the user's folder up front: the restore goes into a new
    // folder beside it, which replaces it only once the restore is known to be good.
    if (IsFolder(result.destination)) {
        if (prompts.AskOverwriteFolder(result.destination)) {
            result.overwrite = true;
        } else {
            result.destination = result.chosenFolder + job.Title + "_2" + kPathSeparator;
            RecoverInterruptedRestore(job, result.chosenFolder, result.destination);
        }
    }
    return result;
}

}  // namespace restore_steps
