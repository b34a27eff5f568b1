#pragma once

#include <functional>

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/common/DateRange.h"
#include "core/foundation/LogHistory.h"
#include "core/jobs/Job.h"

// The job history window's layout: the title, the range field and the "Select Date Range"
// tool over the log list, and "Close". Its four handlers skip by default.
class LogListDialogBase : public wxDialog {
public:
    LogListDialogBase(wxWindow* parent, const wxString& title);
    ~LogListDialogBase() override;

    static constexpr int kDateRangeTool = 10101;

    wxDataViewListCtrl* GetList() const { return m_List; }
    wxTextCtrl* GetRangeField() const { return m_RangeField; }
    wxAuiToolBar* GetToolBar() const { return m_ToolBar; }
    wxButton* GetCloseButton() const { return m_CloseButton; }

protected:
    virtual void OnDateRange(wxCommandEvent& event) { event.Skip(); }
    virtual void OnItemActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnItemContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_TitleLabel = nullptr;
    wxTextCtrl* m_RangeField = nullptr;
    wxAuiToolBar* m_ToolBar = nullptr;
    wxDataViewListCtrl* m_List = nullptr;
    wxButton* m_CloseButton = nullptr;
};

// The job history: the runs of one job that its recent-logs list records, for the range
// the user picks (empty until a range is chosen), with open, delete one and delete all.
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
    DateRange m_Range;  // all time until the user picks days
    RangeChooser m_ChooseRange;
};
