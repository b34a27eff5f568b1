#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "platform/Service.h"

class Job;

// A destination chosen for one run; Permanent stores it as the job's destination.
struct DestinationChoice {
    wxString Folder;
    bool Permanent = false;
};

// Everything the backup engine asks the user, and the windows it opens on the GUI
// thread. The windows layer installs its implementation; the default one (headless
// runs, tests without a fake) answers as a user who gives up: no destination (the run
// is refused and a warning notification says why), No to every question.
//
// GUI thread only; each call blocks until the user answers. Never called with an engine
// lock held.
class BackupPrompts {
public:
    virtual ~BackupPrompts() = default;

    // "Select Backup Destination" for a job without one; nothing when cancelled.
    virtual std::optional<DestinationChoice> SelectBackupDestination(const Job& job) = 0;

    // "Could not find any such job." / "That folder does not belong to any job. Would you
    // like to create a job for it?" (Yes/No, error icon); true for Yes.
    virtual bool AskCreateJobForFolder(const wxString& folder) = 0;
    // "That folder belongs to more than one job." / "Would you like to select the job it
    // belongs to?" (Yes/No, information icon); true for Yes.
    virtual bool AskSelectJob() = 0;
    // "Existing Jobs" / "Select the job associated with the folder: " over the titles;
    // the chosen title, nothing when cancelled.
    virtual std::optional<wxString> ChooseJob(const std::vector<wxString>& titles) = 0;
    // Draws the user's eye to the program once, before a window opens for an outside path.
    virtual void RequestAttention() = 0;
    // The Backups page with the job selected and its backups listed afresh.
    virtual void ShowJobBackups(const wxString& jobTitle) = 0;

    static BackupPrompts& Get() { return Service<BackupPrompts>::Get(); }
    static void Install(BackupPrompts* prompts) { Service<BackupPrompts>::Slot().store(prompts); }
};
