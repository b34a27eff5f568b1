#pragma once

#include <optional>

#include <wx/string.h>

#include "platform/Service.h"

class Job;

// Everything a restore asks the user. The windows layer installs an implementation that
// shows each dialog on the GUI thread; the default one (headless runs, tests without a
// fake) answers as a user who gives up: no destination (the restore ends as canceled and
// a warning notification says why), No to every question.
//
// Called on a restore worker thread, never with an engine lock held; each call blocks
// until the user has answered. Implementations must not throw.
class RestorePrompts {
public:
    virtual ~RestorePrompts() = default;

    // "Select a destination to restore to:"; the chosen folder, nothing when cancelled.
    virtual std::optional<wxString> ChooseRestoreDestination(const Job& job) = 0;
    // "Found similar files:" / "A folder with the same name already exists. Overwrite it?"
    // (Yes/No, warning icon) about `folder`; true for Yes.
    virtual bool AskOverwriteFolder(const wxString& folder) = 0;
    // "Restore canceled." / "Delete any partially restored files?" (Yes/No, error icon)
    // about `folder`; true for Yes.
    virtual bool AskDeletePartialFiles(const wxString& folder) = 0;
    // The same question after a differential or incremental restore, headed by that kind's
    // own text (`heading`, translated: "Differential backup restore canceled.").
    virtual bool AskDeleteCanceledChain(const wxString& folder, const wxString& heading)
    {
        return AskDeletePartialFiles(folder);
    }

    static RestorePrompts& Get() { return Service<RestorePrompts>::Get(); }
    static void Install(RestorePrompts* prompts) { Service<RestorePrompts>::Slot().store(prompts); }
};
