#pragma once

#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/foundation/RecentLogs.h"

// One row of the job history: a recorded run and its start.
struct LogHistoryRow {
    wxDateTime Began;
    RecentLogEntry Entry;
};

// The job history without its window: the runs that a job's backups-and-restores list
// records, narrowed to a range of start times, and the log clean-up that every fill
// applies (DeleteLogsOlderThan days, DeleteLogsLargerThan MiB; 0 is off). Entries of
// other jobs, with an unreadable start, outside the range or whose log file is gone are
// not shown and stay in the list.
//
// "Delete all" deletes the logs of the rows shown now, and only their entries leave the
// list; logs of other ranges and the list itself stay. Every read-change-save of the list
// runs under the recent-logs lock. GUI thread (one instance per window).
class LogHistory {
public:
    explicit LogHistory(const wxString& jobTitle);

    // Start times from `start` up to, not including, `end`; two invalid times show all.
    void SetRange(const wxDateTime& start, const wxDateTime& end);
    wxDateTime GetRangeStart() const { return m_Start; }
    wxDateTime GetRangeEnd() const { return m_End; }

    // Rebuilds the rows from the list file, deleting logs the clean-up rules catch and
    // dropping their entries. Nothing shown when the list is missing or does not load.
    const std::vector<LogHistoryRow>& Fill();
    const std::vector<LogHistoryRow>& Rows() const { return m_Rows; }

    // Deletes one shown log file, then fills again; its entry stays in the list. False
    // when the file could not be deleted.
    bool DeleteLog(const wxString& file);
    // Deletes every shown log file and their entries; the rows are emptied.
    void DeleteAll();

    wxString GetListPath() const;
    // "2026-12-15-13:05:42", the whole text; invalid otherwise.
    static wxDateTime ParseBegan(const wxString& text);

private:
    bool InRange(const wxDateTime& began) const;

    wxString m_Title;
    wxDateTime m_Start;
    wxDateTime m_End;
    std::vector<LogHistoryRow> m_Rows;
};
