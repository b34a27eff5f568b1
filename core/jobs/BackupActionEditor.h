#pragma once

#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

// The backup-action editor without its window: which jobs it offers to rush, which one
// an action selects, and what Save writes into the record.
namespace BackupActionEditor {

enum class Field { JobChoice, Command };

// A refused Save: a tool tip with this title and message at the field.
struct Refusal {
    Field Target = Field::Command;
    wxString Title;
    wxString Message;
};

// Kind 0 before the backup, 1 after it; other kinds give empty texts.
wxString Heading(int kind);
wxString Description(int kind);

// Every title but the edited job's own, in list order.
std::vector<wxString> RushChoices(const std::vector<wxString>& jobTitles, const wxString& editedTitle);
// The choice a rush action selects; -1 for other actions and for a job no longer offered.
int ChoiceOf(const BackupAction& action, const std::vector<wxString>& choices);

// Writes the chosen kind and its texts into `action`. A rush needs a chosen job, a
// command a non-empty text (blanks count); a refusal changes only the type. Fields the
// kind does not use keep what they held.
std::optional<Refusal> Save(BackupAction& action, BackupActionType chosen, const wxString& chosenJob,
                            const wxString& command);

}  // namespace BackupActionEditor
