#pragma once

#include <span>
#include <string_view>
#include <variant>

#include <wx/string.h>

class Job;

// Where a field's element is written in the job file.
enum class JobFileSection { Basics, Job };

// What an editor control holds: a text, a box's state, or a number (a slider's or spin
// control's value, or the index of the checked box of a group).
using EditorValue = std::variant<wxString, bool, long>;

// One single-valued member of a job: the element that stores it in its "option"
// attribute and, for a member the job editor shows, its control and how the value goes
// into the control and back. The job file, the editor model and the editor window all
// work from this table. A new such member is its declaration in JobFields, one row here,
// its control in JobDialogBase under the name the row gives, and its rows in the field
// tests (JobFileTest, JobDialogTest) with the golden files written again.
struct JobField {
    const char* Name;  // the element's name; also the editor field's key
    JobFileSection Section;
    wxString (*Write)(const Job& job);               // the option text
    void (*Read)(const wxString& option, Job& job);  // from the option text
    // The control's window name; names separated by blanks are a group of boxes of which
    // at most one is checked, the value being its index (the group's size for none).
    // nullptr: the editor does not show the member.
    const char* Control = nullptr;
    EditorValue (*Show)(const Job& job) = nullptr;
    void (*Store)(const EditorValue& value, Job& job) = nullptr;  // std::bad_variant_access on a wrong kind
    bool AfterSources = false;                                    // stored by Save only once the job has sources
};

// Every row in the order its section writes them.
std::span<const JobField> JobFieldTable();
