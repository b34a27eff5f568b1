#pragma once

#include <wx/string.h>

class RunProgressWindow;
class TestProgressWindow;
class UploadProgressWindow;

// Makes the progress windows and runs the notifications window; the dialogs layer
// registers one with InterfaceManager. Without one, no window is ever shown and the
// logger sends progress to the debug log only.
//
// GUI thread only. The created windows are children of the main window, start hidden
// and stay owned by the toolkit's window tree; a null result means "no window".
class WindowFactory {
public:
    virtual ~WindowFactory() = default;
    virtual RunProgressWindow* CreateBackupDialog(const wxString& title, const wxString& jobTitle) = 0;
    virtual RunProgressWindow* CreateRestoreDialog(const wxString& title, const wxString& jobTitle) = 0;
    virtual TestProgressWindow* CreateTestDialog(const wxString& title, const wxString& jobTitle,
                                                 const wxString& backupFile) = 0;
    // Width 400, default height, resizable border.
    virtual UploadProgressWindow* CreateUploadDialog(const wxString& title) = 0;
    // Modal, over the main window, listing Logger's notification history; its clear
    // command calls Logger::ClearNotifications.
    virtual void ShowNotificationsDialog() = 0;
};
