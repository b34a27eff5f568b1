#include "interface/app/TaskBarIcon.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notifmsg.h>

#include <libnotify/notify.h>

#include "core/app/UpdateChecker.h"
#include "core/common/Constants.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/common/MessageBoxes.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/AboutDialog.h"

namespace {

wxIcon MainIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(LoadAppFrameBitmap("AppIcon32x32"));
    return icon;
}

}  // namespace

TaskBarIcon::TaskBarIcon(HarbellFrame* frame) : m_pFrame(frame)
{
    Bind(wxEVT_MENU, &TaskBarIcon::OnOpen, this, ID_OPEN);
    Bind(wxEVT_MENU, &TaskBarIcon::OnExit, this, ID_EXIT);
    Bind(wxEVT_MENU, &TaskBarIcon::OnSettings, this, ID_SETTINGS);
    Bind(wxEVT_MENU, &TaskBarIcon::OnAbout, this, ID_ABOUT);
    Bind(wxEVT_MENU, &TaskBarIcon::OnCheckForUpdates, this, ID_CHECK_UPDATES);
    Bind(wxEVT_TASKBAR_LEFT_DOWN, &TaskBarIcon::OnLeftDown, this);
}

TaskBarIcon::~TaskBarIcon()
{
    RemoveIcon();
}

void TaskBarIcon::SetTooltip(const wxString& text)
{
    m_Tooltip = text;
    if (IsIconInstalled() || wxTaskBarIcon::IsAvailable())
        SetIcon(MainIcon(), text);
}

void TaskBarIcon::ShowBalloon(const wxString& title, const wxString& message, NotificationType kind,
                              int timeoutSeconds)
{
    // The toolkit gives an error the critical urgency, a warning the normal one and
    // anything else the low one.
    const int flags = kind == NotificationType::Error     ? wxICON_ERROR
                      : kind == NotificationType::Warning ? wxICON_WARNING
                                                          : wxICON_INFORMATION;
    // The desktop names the program with each notification. The toolkit would give its
    // application name, which names the data folder instead; it leaves a library that is
    // already set up as it is.
    if (!notify_is_initted())
        notify_init(ProductName);
    wxNotificationMessage notification(title, message, m_pFrame, flags);
    notification.SetIcon(MainIcon());
    notification.Show(timeoutSeconds > 0 ? timeoutSeconds : +wxNotificationMessage::Timeout_Never);
}

wxMenu* TaskBarIcon::CreatePopupMenu()
{
    auto* menu = new wxMenu;
    const wxBitmap appIcon = LoadAppFrameBitmap("AppIcon16x16");
    auto add = [&](int id, const wxString& label, const wxBitmap& bitmap, bool enabled) {
        auto* item = new wxMenuItem(menu, id, label);
        if (bitmap.IsOk())
            item->SetBitmap(bitmap);
        menu->Append(item);
        item->Enable(enabled);
    };
    add(ID_ABOUT, _("About"), appIcon, true);
    add(ID_CHECK_UPDATES, _("Check for updates"), LoadAppFrameBitmap("CheckForUpdates"), true);
    add(ID_SETTINGS, _("Settings"), LoadAppFrameBitmap("Option"), true);
    menu->AppendSeparator();
    add(ID_OPEN, _("Open Harbell"), appIcon, true);
    add(ID_EXIT, _("Exit"), wxNullBitmap, true);
    return menu;
}

void TaskBarIcon::ShowMainWindow()
{
    if (m_pFrame && !m_pFrame->IsShown())
        m_pFrame->Show();
}

void TaskBarIcon::OnOpen(wxCommandEvent& event)
{
    ShowMainWindow();
}

void TaskBarIcon::OnLeftDown(wxTaskBarIconEvent& event)
{
    ShowMainWindow();
}

void TaskBarIcon::OnSettings(wxCommandEvent& event)
{
    if (m_pFrame)
        m_pFrame->RunCommand(ID_RIBBON_OPTIONS);
}

void TaskBarIcon::OnAbout(wxCommandEvent& event)
{
    AboutDialog dialog(m_pFrame);
    dialog.ShowModal();
}

void TaskBarIcon::OnCheckForUpdates(wxCommandEvent& event)
{
    if (UpdateCheckerOptions::DefaultBaseAddress().empty()) {
        wxWindow* parent = m_pFrame && m_pFrame->IsShown() ? m_pFrame : nullptr;
        ShowMessageBox(wxGetTranslation(NoUpdateServerText), "Harbell", wxOK | wxICON_INFORMATION | wxCENTRE, parent);
        return;
    }
    UpdateChecker().CheckForUpdates();
}

void TaskBarIcon::OnExit(wxCommandEvent& event)
{
    if (m_pFrame)
        m_pFrame->Close(true);
}
