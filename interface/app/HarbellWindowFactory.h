#pragma once

#include "core/foundation/WindowFactory.h"

class wxWindow;

// Makes the progress windows as children of the main window. Registered with
// InterfaceManager by the application once the main window exists. GUI thread.
class HarbellWindowFactory final : public WindowFactory {
public:
    explicit HarbellWindowFactory(wxWindow* parent) : m_pParent(parent) {}

    RunProgressWindow* CreateBackupDialog(const wxString& title, const wxString& jobTitle) override;
    RunProgressWindow* CreateRestoreDialog(const wxString& title, const wxString& jobTitle) override;
    TestProgressWindow* CreateTestDialog(const wxString& title, const wxString& jobTitle,
                                         const wxString& backupFile) override;
    UploadProgressWindow* CreateUploadDialog(const wxString& title) override;
    void ShowNotificationsDialog() override;

private:
    wxWindow* m_pParent;
};
