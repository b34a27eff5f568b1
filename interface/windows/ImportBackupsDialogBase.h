#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

// The import window's layout: the list of imported archives, the current file with its
// gauge, the overall gauge with its percentage, and "Close". Its handler skips by default.
class ImportBackupsDialogBase : public wxDialog {
public:
    explicit ImportBackupsDialogBase(wxWindow* parent);
    ~ImportBackupsDialogBase() override;

    wxDataViewListCtrl* GetList() const { return m_List; }
    wxStaticText* GetCurrentFileText() const { return m_CurrentFileText; }
    wxStaticText* GetPercentText() const { return m_PercentText; }
    wxGauge* GetOverallGauge() const { return m_OverallGauge; }
    wxButton* GetCloseButton() const { return m_CloseButton; }

protected:
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_HeaderText = nullptr;
    wxDataViewListCtrl* m_List = nullptr;
    wxStaticText* m_CurrentFileText = nullptr;
    wxGauge* m_FileGauge = nullptr;
    wxGauge* m_OverallGauge = nullptr;
    wxStaticText* m_PercentText = nullptr;
    wxStaticText* m_OverallText = nullptr;
    wxButton* m_CloseButton = nullptr;
};
