#pragma once

#include "core/foundation/Notification.h"
#include "interface/windows/NotificationsDialogBase.h"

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
