#pragma once

#include <optional>
#include <vector>

#include <wx/string.h>

#include "platform/Service.h"

class Job;

enum class BundleMode { Import, Export };
enum class MessageKind { Information, Warning, Error };
// How the job editor opens: on a stored job at its first page or at its Activities
// page, or on a job that is not stored yet.
enum class EditorStart { Stored, StoredActivities, New };

// A RunCommand action of a job that is about to be imported from a bundle.
struct ImportedCommand {
    wxString JobTitle;
    wxString DisplayText;
    wxString CommandText;
    bool PostBackup = false;  // false: runs before the backup
};

// The modal questions and windows the job list needs: the "Invalid Job Found."
// question, the job editor, the bundle job selection, the file dialogs and message
// boxes. The application installs its implementation with Install(); until then
// (headless runs, tests) every question is answered as if cancelled and messages go
// to the debug log. GUI thread only; each call blocks until the user answers.
class JobPrompts {
public:
    virtual ~JobPrompts() = default;
    // "Invalid Job Found." / "The job: \"%s\" is invalid. Select OK to edit it."; true for OK.
    virtual bool ConfirmInvalidJob(const wxString& title) = 0;
    // The job editor opened on `job`. True when it ended with OK; `job` then holds the
    // editor's working copy (assigned with Job::operator=).
    virtual bool EditJob(Job& job, EditorStart start) = 0;
    // The job selection of a bundle export or import, every row checked at first: the
    // numbers of the rows left checked (indices into `titles`), in row order; nothing
    // when cancelled. Rows, not titles: a bundle may carry one title twice.
    virtual std::optional<std::vector<size_t>> ChooseJobs(const std::vector<wxString>& titles, BundleMode mode) = 0;
    // Lists the commands that imported jobs would run; true when the user lets them
    // run, false to import them switched off.
    virtual bool ConfirmImportedCommands(const std::vector<ImportedCommand>& commands) = 0;
    // "Export Harbell Jobs" save dialog (default name "HarbellJobs") and "Import Harbell Jobs"
    // open dialog, both with "Harbell Jobs (*.harbelljobs)|*.harbelljobs".
    virtual std::optional<wxString> AskExportPath() = 0;
    virtual std::optional<wxString> AskImportPath() = 0;
    // A message box with the caption " " and an OK button.
    virtual void ShowMessage(MessageKind kind, const wxString& message, const wxString& extended) = 0;
    // Clears and hides the job editor's sign-in window (provider: 0 Dropbox, 1 pCloud,
    // 2 Google Drive, 4 OneDrive).
    virtual void ResetAccountSetupPage(int provider) = 0;

    static JobPrompts& Get() { return Service<JobPrompts>::Get(); }
    static void Install(JobPrompts* prompts) { Service<JobPrompts>::Slot().store(prompts); }
};

// The answers of a user who gives up, for runs without windows: every question is
// cancelled, messages go to the debug log. Implementations that fill only some of the
// seam derive from it.
class HeadlessJobPrompts : public JobPrompts {
public:
    bool ConfirmInvalidJob(const wxString& title) override;
    bool EditJob(Job& job, EditorStart start) override;
    std::optional<std::vector<size_t>> ChooseJobs(const std::vector<wxString>& titles, BundleMode mode) override;
    bool ConfirmImportedCommands(const std::vector<ImportedCommand>& commands) override;
    std::optional<wxString> AskExportPath() override;
    std::optional<wxString> AskImportPath() override;
    void ShowMessage(MessageKind kind, const wxString& message, const wxString& extended) override;
    void ResetAccountSetupPage(int provider) override;
};
