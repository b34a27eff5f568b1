#pragma once

#include <deque>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>

// The notifications window's layout: the list (icon and message, time) over the
// "Clear list", "Export" and "Close" buttons. Its three handlers skip by default.
class NotificationsDialogBase : public wxDialog {
public:
    explicit NotificationsDialogBase(wxWindow* parent);
    ~NotificationsDialogBase() override;

    wxDataViewListCtrl* GetList() const { return m_List; }
    wxButton* GetExportButton() const { return m_ExportButton; }

protected:
    virtual void OnClear(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxDataViewListCtrl* m_List = nullptr;
    wxButton* m_ClearButton = nullptr;
    wxButton* m_ExportButton = nullptr;
    wxButton* m_CloseButton = nullptr;
};
