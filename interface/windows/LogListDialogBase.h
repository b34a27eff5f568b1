#pragma once

#include <functional>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "interface/common/ListParts.h"

// The job history window's layout: the title, the labelled range field and the "Select Date Range"
// tool over the log list, and "Close". Its four handlers skip by default.
class LogListDialogBase : public wxDialog {
public:
    LogListDialogBase(wxWindow* parent, const wxString& title);
    ~LogListDialogBase() override;

    static constexpr int kDateRangeTool = 10101;

    wxDataViewListCtrl* GetList() const { return m_List; }
    wxTextCtrl* GetRangeField() const { return m_RangeField; }
    wxStaticText* GetRangeLabel() const { return m_RangeLabel; }
    wxAuiToolBar* GetToolBar() const { return m_ToolBar; }
    wxButton* GetCloseButton() const { return m_CloseButton; }

protected:
    inline static const std::vector<CellFit> kLogColumnFits = {CellFit::Whole, CellFit::Whole, CellFit::Whole,
                                                               CellFit::Whole, CellFit::CutMiddle};

    virtual void OnDateRange(wxCommandEvent& event) { event.Skip(); }
    virtual void OnItemActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnItemContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_TitleLabel = nullptr;
    wxStaticText* m_RangeLabel = nullptr;
    wxTextCtrl* m_RangeField = nullptr;
    wxAuiToolBar* m_ToolBar = nullptr;
    wxDataViewListCtrl* m_List = nullptr;
    wxButton* m_CloseButton = nullptr;
};
