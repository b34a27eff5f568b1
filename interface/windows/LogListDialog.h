#pragma once

#include "core/common/DateRange.h"
#include "core/foundation/LogHistory.h"
#include "core/jobs/Job.h"
#include "interface/windows/LogListDialogBase.h"

// The job history: the runs of one job that its recent-logs list records, for the range
// the user picks (today until another range is chosen), with open, delete one and delete all.
// Modeless; several may be open. GUI thread only.
class LogListDialog final : public LogListDialogBase {
public:
    static constexpr int kOpenCommand = 432;
    static constexpr int kDeleteCommand = 433;
    static constexpr int kDeleteAllCommand = 434;

    // `chooseRange` asks for the first and last day; true on OK.
    using RangeChooser = std::function<bool(wxDateTime& first, wxDateTime& last)>;
    LogListDialog(wxWindow* parent, const Job& job, RangeChooser chooseRange);

    // Rebuilds the rows (and applies the log clean-up settings).
    void FillWithLogs();
    // The whole days from `first` to `last`, then the rows; the range field follows.
    void ShowDays(const wxDateTime& first, const wxDateTime& last);
    void OpenSelectedLog();
    void DeleteSelectedLog();
    void DeleteAllLogs();
    const LogHistory& GetHistory() const { return m_History; }

protected:
    void OnDateRange(wxCommandEvent& event) override;
    void OnItemActivated(wxDataViewEvent& event) override { OpenSelectedLog(); }
    void OnItemContextMenu(wxDataViewEvent& event) override;
    void OnClose(wxCommandEvent& event) override { Destroy(); }

private:
    void ShowRows();
    // Grows the window, up to the screen's width, until the longest log path shows whole.
    void WidenForPaths();
    wxString SelectedLogFile() const;
    bool Confirm(const wxString& question) const;
    void ShowRangeText();

    Job m_Job;
    LogHistory m_History;
    DateRange m_Range;  // today until the user picks days
    RangeChooser m_ChooseRange;
};
