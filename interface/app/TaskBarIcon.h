#pragma once

#include <wx/taskbar.h>

#include "core/foundation/TrayIconView.h"

class HarbellFrame;

// The program's icon in the notification area and its balloons. The icon appears only
// where the desktop has a notification area (an XEmbed tray host); without one the
// program runs on with the main window as the only way in, and SetTooltip keeps trying,
// so a tray that starts later gets the icon. Balloons are desktop notifications
// (org.freedesktop.Notifications), shown whether or not there is a tray.
//
// GUI thread only. Registered with InterfaceManager as the task bar by the main window,
// which unregisters and deletes it.
class TaskBarIcon final : public wxTaskBarIcon, public TrayIconView {
public:
    explicit TaskBarIcon(HarbellFrame* frame);
    ~TaskBarIcon() override;

    void SetTooltip(const wxString& text) override;
    void ShowBalloon(const wxString& title, const wxString& message, NotificationType kind,
                     int timeoutSeconds) override;

    bool IsShownInTray() const { return IsIconInstalled(); }
    // The menu a right click shows (the caller owns it).
    wxMenu* BuildMenu() { return CreatePopupMenu(); }

    // Menu command ids of the icon's menu.
    enum { ID_OPEN = 10001, ID_ABOUT = 10002, ID_SETTINGS = 10003, ID_CHECK_UPDATES = 10004, ID_EXIT = 10005 };

protected:
    wxMenu* CreatePopupMenu() override;

private:
    void OnOpen(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    void OnLeftDown(wxTaskBarIconEvent& event);
    void ShowMainWindow();

    HarbellFrame* m_pFrame;
    wxString m_Tooltip;
};
