#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"
#include "core/jobs/JobFieldTable.h"

// The job editor's pages, in list-book order.
enum class EditorPage { Basics = 0, Activities = 1, Actions = 2, Filters = 3, Locations = 4 };

// The control a refused entry points at.
enum class EditorTarget { Title, JobType, ManageSources, ScheduleList, PreActions, PostActions };

// A refusal: the editor selects `Page` and shows a tool tip at `Target`.
struct EditorPrompt {
    EditorPage Page = EditorPage::Basics;
    EditorTarget Target = EditorTarget::Title;
    wxString TipTitle;  // empty: none
    wxString Message;
    wxString Extended;        // a message box's extended text
    bool MessageBox = false;  // shown as a message box (caption " ", OK) instead of a tool tip
};

// What the editor's controls hold when the job is checked and saved: the value of each
// editor field of JobFieldTable, by field name. A field left out (its control greyed)
// keeps the job's value. The accessors throw std::out_of_range for a field left out and
// std::bad_variant_access for a value of another kind.
struct JobEditorFields {
    std::map<std::string, EditorValue, std::less<>> Values;

    wxString& Text(std::string_view name) { return std::get<wxString>(At(name)); }
    bool& Flag(std::string_view name) { return std::get<bool>(At(name)); }
    long& Number(std::string_view name) { return std::get<long>(At(name)); }
    const EditorValue* Find(std::string_view name) const;

private:
    EditorValue& At(std::string_view name);
};

// One row of the editor's schedule list. Rows follow the job's lists: every backup
// schedule in order, then every test schedule in order.
struct ScheduleRow {
    bool Active = false;
    wxString Title;
    wxString TypeWord;  // "Full", "Differential", "Incremental", "Mirror" or "Test"
    wxString Description;
};

// The job editor without its window: a working copy of the job, the checks of the
// Basics page and of Save, and the schedule, action, filter and source lists. The
// window reads controls into JobEditorFields and shows the returned prompts.
class JobEditorModel {
public:
    // Starts editing a copy of `job`; `editing` false for a job that is not stored yet.
    void Open(const Job& job, bool editing);

    Job& GetJob() { return m_Job; }
    const Job& GetJob() const { return m_Job; }
    bool IsEditing() const { return m_Editing; }
    const wxString& GetOriginalTitle() const { return m_OriginalTitle; }

    // The controls' first states for the working copy: every editor field of the table.
    JobEditorFields LoadFields() const;

    // Next on the Basics page. `storedTitles`: the titles of the stored jobs.
    std::optional<EditorPrompt> CheckBasics(const wxString& title, int jobType,
                                            const std::vector<wxString>& storedTitles) const;
    // Save: checks and writes every field into the working copy. Nothing when the job
    // is complete; a refusal leaves the editor open (earlier fields may be written). A job
    // keeps the value of a field left out: a greyed encryption box keeps its encryption.
    std::optional<EditorPrompt> Save(const JobEditorFields& fields, const std::vector<wxString>& storedTitles);

    // Schedules
    std::vector<ScheduleRow> GetScheduleRows() const;
    // Switching a row on switches every other row off and disables its schedule;
    // switching it off disables its schedule. The row's own schedule is enabled at Save.
    void SetRowActive(std::size_t row, bool active);
    // A schedule of the same kind and timing as a stored one is refused.
    std::optional<EditorPrompt> AddBackupSchedule(const BackupSchedule& schedule);
    std::optional<EditorPrompt> AddTestSchedule(const TestSchedule& schedule);
    // Replaces the row's schedule (an edit may change its kind); the schedule moves to
    // the end of its kind's list. An inactive row stays disabled. A duplicate of another
    // schedule is refused and the old one kept.
    std::optional<EditorPrompt> ReplaceSchedule(std::size_t row, const BackupSchedule* backup, const TestSchedule* test);
    bool DeleteSchedule(std::size_t row);
    // The titles of the schedules that the last schedule change switched off because
    // another one became the active one; empty when it switched none off.
    const std::vector<wxString>& GetSwitchedOff() const { return m_SwitchedOff; }
    // What the editor says about them: one schedule is active at a time.
    static wxString SwitchedOffNote(const std::vector<wxString>& titles);
    bool IsTestRow(std::size_t row) const { return row >= m_Job.BackupSchedules.size(); }

    // Exclusions: a path already in the list is not added again (folders get a trailing
    // separator first). False when nothing was added or removed.
    bool ExcludeFile(const wxString& path);
    bool ExcludeFolder(const wxString& path);
    bool RemoveExcluded(bool folders, std::size_t index);
    void RemoveAllExcluded(bool folders);

    // Actions (post false: before the backup). A pre-backup command naming the backup
    // file ("-hbfile") is refused with a message box; an action whose text is already in
    // the list is not added.
    std::optional<EditorPrompt> AddAction(bool post, const BackupAction& action);
    // The edited action moves to the end of its list. A text that another action of the
    // list has is refused, and the old action stays.
    std::optional<EditorPrompt> ReplaceAction(bool post, std::size_t index, const BackupAction& action);
    bool DeleteAction(bool post, std::size_t index);

    // The usage events of a successful Save, in the order they are sent (category "Usage").
    std::vector<wxString> SaveUsageTexts() const;

    // Live displays
    static wxString WindowTitle(bool editing, const wxString& title);
    static wxString DestinationPreview(const wxString& folder, const wxString& title);
    wxString SourcesSummary() const;

private:
    bool ScheduleTaken(const BackupSchedule& schedule, std::optional<std::size_t> except) const;
    bool ScheduleTaken(const TestSchedule& schedule, std::optional<std::size_t> except) const;
    std::optional<EditorPrompt> CheckTitle(const wxString& title, const std::vector<wxString>& storedTitles) const;
    void StoreActivities();
    void Activate(std::size_t row, bool active);

    Job m_Job;
    bool m_Editing = false;
    wxString m_OriginalTitle;
    std::vector<bool> m_RowActive;  // one per row, the "Active" column
    std::vector<wxString> m_SwitchedOff;
};

// The type word of a backup schedule's row.
wxString ScheduleTypeWord(int scheduleType);
