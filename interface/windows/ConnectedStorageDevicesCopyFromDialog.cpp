#include "interface/windows/ConnectedStorageDevicesCopyFromDialog.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/jobs/JobManager.h"
#include "core/jobs/StorageDeviceRows.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/HarbEmptyWindowInfoText.h"

using DialogParts::T;

ConnectedStorageDevicesCopyFromDialog::ConnectedStorageDevicesCopyFromDialog(wxWindow* parent)
    : ConnectedStorageDevicesCopyFromDialogBase(parent, T("Copy Storage Devices"), wxSize(300, 300))
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_buttonCancel);
    ApplyAccentBackground(m_buttonCopyDevices);
    for (const wxString& title : StorageDeviceRows::CopySourceTitles(JobManager::Get().GetJobs())) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(title));
        m_dvListCtrlJobs->AppendItem(values);
    }
    if (m_dvListCtrlJobs->GetItemCount() == 0) {
        // Why the list is empty, over the list, so the window is no dead end.
        m_EmptyHint = new HarbEmptyWindowInfoText(
            m_dvListCtrlJobs, T("No other job is linked to a storage device, so there are no devices to copy."));
        m_dvListCtrlJobs->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            event.Skip();
            CallAfter([this] { ShowEmptyHint(); });
        });
        Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            event.Skip();
            CallAfter([this] { ShowEmptyHint(); });
        });
    }
}

void ConnectedStorageDevicesCopyFromDialog::ShowEmptyHint()
{
    if (!m_EmptyHint || !m_EmptyHint->CentreOverControl())
        return;
    m_EmptyHint->Raise();
    m_EmptyHint->Refresh();
}

wxString ConnectedStorageDevicesCopyFromDialog::GetEmptyHint() const
{
    return m_EmptyHint && m_EmptyHint->IsShown() ? m_EmptyHint->GetShownText() : wxString();
}

void ConnectedStorageDevicesCopyFromDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    m_buttonCopyDevices->Enable(m_dvListCtrlJobs->GetSelectedRow() != wxNOT_FOUND);
}

void ConnectedStorageDevicesCopyFromDialog::OnCopyDevices(wxCommandEvent&)
{
    const int selected = m_dvListCtrlJobs->GetSelectedRow();
    if (selected == wxNOT_FOUND)
        return;
    m_SelectedJobTitle = m_dvListCtrlJobs->GetTextValue(static_cast<unsigned>(selected), 0);
    EndModal(wxID_OK);
}
