#include "interface/windows/NotificationsDialog.h"

#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"

#include <algorithm>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/persist/toplevel.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include "core/app/AnalyticsManager.h"
#include "core/app/ShownNotification.h"
#include "core/common/Formatting.h"
#include "core/foundation/Logger.h"
#include "core/foundation/NotificationsExport.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/common/PathFileDialog.h"
#include "platform/Clock.h"

namespace {

const char* KindPicture(NotificationType kind)
{
    switch (static_cast<int>(kind)) {
    case 0: return "NotificationSuccess";
    case 1: return "NotificationWarning";
    case 2: return "NotificationError";
    case 6: return "NotificationCloudUpload";
    default: return "NotificationDebug";
    }
}

}  // namespace

NotificationsDialog::NotificationsDialog(wxWindow* parent) : NotificationsDialogBase(parent)
{
    ApplySchemeBackground(this);
    for (wxWindow* button : {static_cast<wxWindow*>(m_ClearButton), static_cast<wxWindow*>(m_ExportButton),
                             static_cast<wxWindow*>(m_CloseButton)})
        ApplyAccentBackground(button);
    Refresh();
    Fill(Logger::Get().GetNotifications());
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] {
                WidenForMessages();
                // A history to read: the focus on Close leaves every message unselected.
                m_CloseButton->SetFocus();
                m_List->UnselectAll();
            });
    });
}

void NotificationsDialog::WidenForMessages()
{
    wxDataViewColumn* column = m_List->GetColumn(0);
    if (!column || !IsShown())
        return;
    int widest = 0;
    for (unsigned row = 0; row < static_cast<unsigned>(m_List->GetItemCount()); ++row) {
        wxVariant value;
        m_List->GetValue(value, row, 0);
        wxDataViewIconText cell;
        cell << value;
        widest = std::max(widest, m_List->GetTextExtent(cell.GetText()).x + cell.GetIcon().GetWidth());
    }
    // Room for the cell's own padding and the gap after the icon.
    const int missing = widest + FromDIP(24) - column->GetWidth();
    if (missing <= 0)
        return;
    DialogParts::WidenWithinScreen(this, missing);
}

void NotificationsDialog::Fill(const std::deque<Notification>& notifications)
{
    m_List->Freeze();
    m_List->DeleteAllItems();
    for (const Notification& notification : notifications) {
        wxIcon icon;
        icon.CopyFromBitmap(LoadAppFrameBitmap(KindPicture(notification.Kind)));
        wxVariant first;
        first << wxDataViewIconText(ShownNotificationText(notification.Message), icon);
        wxVector<wxVariant> row;
        row.push_back(first);
        // One form for a moment, the lists': with its date, as the history may span days.
        // Blanks either side keep the right-aligned moment off the list's edge.
        row.push_back(wxVariant(" " +
                                (notification.When.IsValid() ? FormatDateTime(notification.When)
                                                             : ShownStoredTime(notification.Time)) +
                                " "));
        m_List->AppendItem(row);
    }
    m_List->Thaw();
    RefitListToRows(m_List, {CellFit::CutEnd, CellFit::Whole});
    m_List->Refresh();
    WidenForMessages();
}

void NotificationsDialog::OnClear(wxCommandEvent& event)
{
    AnalyticsManager::Get().SendEvent("Clear Notifications", "Usage");
    Logger::Get().ClearNotifications();
    m_List->DeleteAllItems();
}

void NotificationsDialog::OnExport(wxCommandEvent& event)
{
    AnalyticsManager::Get().SendEvent("Export Notifications", "Usage");
    PathFileDialog dialog(nullptr, _("Export Harbell notifications file"), DefaultNotificationsExportName(Clock::Get().Now()),
                          wxFileSelectorDefaultWildcardStr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    ExportTo(dialog.ChosenPath());
}

void NotificationsDialog::ExportTo(const wxString& path)
{
    wxString reason;
    if (AppendNotificationsExport(path, Logger::Get().GetNotifications(), reason)) {
        TranslatedMessageDialog done(nullptr, _("Harbell notifications export"), " ",
                             wxOK | wxCANCEL | wxICON_INFORMATION | wxCENTRE);
        done.SetExtendedMessage(_("Notifications Export Completed Successfully!"));
        done.ShowModal();
        return;
    }
    TranslatedMessageDialog failed(nullptr, _("Harbell notifications export"), " ", wxOK | wxICON_ERROR | wxCENTRE);
    failed.SetExtendedMessage(
        wxString::Format(_("The notifications could not be written to \"%s\": %s"), path, reason));
    failed.ShowModal();
}

void NotificationsDialog::OnClose(wxCommandEvent& event)
{
    EndModal(wxID_CANCEL);
}
