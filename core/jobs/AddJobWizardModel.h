#pragma once

#include <optional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/jobs/Job.h"
#include "core/jobs/JobEditorModel.h"

// How an add-job wizard run ended.
enum class WizardEnd { Finished, Cancelled, Advanced };

// The add-job wizard without its window: the first-run schedule, the Basics check (the
// job editor's own title rule), what leaving a page writes, and what the openers do
// with the job the wizard built.
namespace AddJobWizardModel {

// "Daily Full Backup", in the interface language: every day at 10:30:30 from `today` on, full, enabled.
BackupSchedule DefaultSchedule(const wxDateTime& today);
// Appends the default schedule, makes it the active one, clears the event flags.
void AddDefaultSchedule(Job& job, const wxDateTime& today);

// The refusal that keeps the wizard on its Basics page, if any.
std::optional<EditorPrompt> CheckBasics(const wxString& title, int jobType, const std::vector<wxString>& storedTitles);
// A passing Basics page writes title, description, type and the comparison mode.
void LeaveBasics(Job& job, const wxString& title, const wxString& description, int jobType);
// Finish stores the destination folder, with a trailing separator when not empty.
void Finish(Job& job, const wxString& folder);
// "Advanced" carries every page's fields as they stand, checked or not, so the job
// editor opens on what was typed: title, description, the ticked type (5: none) and
// the destination folder. The sources are in the job already.
void Advance(Job& job, const wxString& title, const wxString& description, int jobType, const wxString& folder);

// Only a finished wizard hands back a job to store: one that Cancel or "Advanced" left
// half-built is never stored.
bool ShouldStore(const Job& job, WizardEnd end);
// What every opener does with the wizard's job: stores it when it should; after
// "Advanced" opens the job editor on the job as far as the wizard built it, which is
// stored only if the editor saves it. GUI thread.
void TakeJob(const Job& job, WizardEnd end);

}  // namespace AddJobWizardModel
