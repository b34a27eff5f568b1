#pragma once

#include <deque>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>

#include "core/foundation/Notification.h"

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

// Lists the logger's notifications as they were when it opened; "Clear list" empties
// the logger's list and the window; "Export" appends the list, as it is at that moment,
// to a text file the user picks and says whether that worked. Modal, GUI thread only.
class NotificationsDialog final : public NotificationsDialogBase {
public:
    explicit NotificationsDialog(wxWindow* parent);

    // The export to `path` with its completion or failure message (the save dialog's
    // second half; tests call it with a path of their own).
    void ExportTo(const wxString& path);

protected:
    void OnClear(wxCommandEvent& event) override;
    void OnExport(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    void Fill(const std::deque<Notification>& notifications);
    // Grows the window (within the screen, never narrower) until the messages show whole.
    void WidenForMessages();
};
