#pragma once

#include <map>
#include <optional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/jobs/Job.h"
#include "platform/Service.h"

// One selectable version of a file: a backup of the job.
struct SnapshotEntry {
    wxString Path;   // the backup archive as the job's catalogue records it (".zip" or ".aes")
    wxString Type;   // "Full", "Differential" or "Incremental"
    wxString Notes;  // the backup's note, or "No Notes Saved"
};

// Versions by the backup's creation date, oldest first.
using SnapshotMap = std::map<wxDateTime, SnapshotEntry, DateTimeLess>;

// Everything a snapshot asks the user. The windows layer installs an implementation that
// shows each dialog on the GUI thread; the default one (headless runs, tests without a
// fake) answers as a user who gives up: No to every question, no choice, no save location.
//
// The first four are called on the GUI thread by SnapshotEngine::ViewSnapshots; the last
// three on the snapshot's worker thread, handing the dialog to the GUI thread and
// blocking until it closes. Never called with an engine lock held; must not throw.
class SnapshotPrompts {
public:
    virtual ~SnapshotPrompts() = default;

    // "Couldn't find any such job." / "Would you like to create a new job for it?"
    // (Yes/No, error icon) about the file; true for Yes.
    virtual bool AskCreateJobForFile(const wxString& filePath) = 0;
    // "The file you've selected belongs to more than one job." / "Would you like to select
    // the job it belongs to?" (Yes/No, information icon); true for Yes.
    virtual bool AskSelectJob() = 0;
    // "Existing Jobs:" / "Select the job associated with the file: " over the titles; the
    // chosen title, nothing when cancelled.
    virtual std::optional<wxString> ChooseJob(const std::vector<wxString>& titles) = 0;
    // Draws the user's eye to the program once, before the version chooser opens.
    virtual void RequestAttention() = 0;
    // The version chooser titled `title` ("The following snapshots are available:", "Select
    // a snapshot to restore:"), one row per version in date order; the chosen version,
    // nothing when cancelled.
    virtual std::optional<SnapshotEntry> ChooseSnapshot(const wxString& title, const std::vector<wxDateTime>& dates,
                                                        const SnapshotMap& versions) = 0;

    // The save dialog: message, default file name and wildcard ("DOCX files (*.docx)|*.docx"),
    // with an overwrite prompt, opened in `folder` (the file's own folder, or the home
    // folder when that is gone); the chosen path, nothing when cancelled.
    virtual std::optional<wxString> AskSaveLocation(const wxString& message, const wxString& defaultFile,
                                                    const wxString& wildcard, const wxString& folder) = 0;
    // "Missing information for file" / "A snapshot of the file you've selected doesn't exist."
    virtual void ShowSnapshotMissing() = 0;
    // "Snapshot restore complete!" / "Snapshot restored successfully: \"%s\"" with the destination.
    virtual void ShowSnapshotRestored(const wxString& destination) = 0;

    static SnapshotPrompts& Get() { return Service<SnapshotPrompts>::Get(); }
    static void Install(SnapshotPrompts* prompts) { Service<SnapshotPrompts>::Slot().store(prompts); }
};
