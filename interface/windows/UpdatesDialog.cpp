#include "interface/windows/UpdatesDialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/app/UpdateDownload.h"
#include "core/common/DebugLog.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

UpdatesDialog::UpdatesDialog(const UpdateInfo& info, const HttpsOptions& transfer)
    : UpdatesDialogBase(nullptr, wxID_ANY, wxGetTranslation("Harbell"), wxDefaultPosition, wxSize(500, 300),
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_Info(info),
      m_Transfer(transfer)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_Download);
    ApplyAccentBackground(m_Install);
    Refresh();
    m_Headline->SetLabel(wxString::Format(wxGetTranslation("A new version of Harbell ( %d.%d.%d ) is available."),
                                          m_Info.m_Major, m_Info.m_Minor, m_Info.m_Build));
    m_Notes->ChangeValue(FormatNotes(m_Info));
    m_Gauge->SetRange(std::max(1, m_Info.m_PayloadSize));
    m_Gauge->SetValue(std::min(10, m_Gauge->GetRange()));
    m_Gauge->Hide();  // shown once a download starts: until then it would read as one under way
    m_Status->Hide();  // shown with a refusal only
    Fit();  // the headline's numbers are known only now
    DialogParts::GrowToContentWhenShown(this);
}

UpdatesDialog::~UpdatesDialog()
{
    StopWorker();
    // A file that was checked but not started is not left behind.
    DiscardUpdater(m_Path);
}

namespace {
// The release notes' headings, shown in the interface language.
[[maybe_unused]] constexpr const char* kNoteHeadings[] = {wxTRANSLATE("New:"), wxTRANSLATE("Improvements:"),
                                                          wxTRANSLATE("Bug Fixes:")};
}  // namespace

wxString UpdatesDialog::FormatNotes(const UpdateInfo& info)
{
    wxString text;
    for (const wxString& line : info.m_Notes) {
        if (line.empty())
            text += "\r\n";
        else if (line == "New:" || line == "Improvements:" || line == "Bug Fixes:")
            text += wxGetTranslation(line) + "\r\n";  // a heading the manifest gives in English
        else
            text += "- " + line + "\r\n";
    }
    return text;
}

wxString UpdatesDialog::StatusText() const
{
    return m_Refusal;
}

void UpdatesDialog::StopWorker()
{
    m_Cancel = true;
    if (m_Worker.joinable())
        m_Worker.join();
}

void UpdatesDialog::OnDownload(wxCommandEvent& event)
{
    if (m_Info.m_Mirrors.empty() || (m_Worker.joinable() && !m_Finished))
        return;
    StopWorker();
    m_Cancel = false;
    m_Finished = false;
    m_Refusal.clear();
    m_Status->SetLabel(wxEmptyString);
    m_Download->Disable();
    if (!m_Gauge->IsShown()) {
        m_Gauge->Show();
        wxSize client = GetClientSize();
        client.IncTo(GetSizer()->CalcMin());
        SetClientSize(client);
        Layout();
    }
    const UpdateInfo info = m_Info;
    const HttpsOptions transfer = m_Transfer;
    m_Worker = std::thread([this, info, transfer] {
        std::uint64_t shown = 0;
        const auto progress = [this, &shown, &info](std::uint64_t received, std::uint64_t) {
            // A hundred steps at most reach the window.
            const std::uint64_t step = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(info.m_PayloadSize) / 100);
            if (received >= shown + step || received == static_cast<std::uint64_t>(info.m_PayloadSize)) {
                shown = received;
                CallAfter([this, received] {
                    m_Gauge->SetValue(static_cast<int>(std::min<std::uint64_t>(received, m_Gauge->GetRange())));
                });
            }
            return !m_Cancel.load();
        };
        const UpdateDownload download = DownloadUpdater(info, transfer, progress);
        m_Finished = true;
        CallAfter([this, download] { OnDownloadDone(download.Ok(), download.path, download.message); });
    });
}

void UpdatesDialog::OnDownloadDone(bool ok, const std::string& path, const wxString& message)
{
    if (m_Worker.joinable())
        m_Worker.join();
    if (!ok) {
        HB_LOG_DEBUG(wxString::Format("Update download refused: %s", message));
        m_Refusal = message;
        m_Status->SetLabel(message);
        m_Status->Wrap(FromDIP(420));
        m_Status->Show();
        m_Download->Enable();
        wxSize client = GetClientSize();
        client.IncTo(GetSizer()->CalcMin());
        SetClientSize(client);
        Layout();
        return;
    }
    m_Path = path;
    m_Gauge->SetValue(m_Gauge->GetRange());
    m_Download->Hide();
    m_Install->SetLabel(_("Install Update"));
    m_Install->SetDefault();  // the affirmative step now
    m_Install->SetMinSize(m_Install->GetBestSize() + FromDIP(wxSize(16, 8)));
    Layout();
}

void UpdatesDialog::OnInstall(wxCommandEvent& event)
{
    StopWorker();
    if (m_Path.empty()) {
        EndModal(wxID_CANCEL);
        return;
    }
    wxString error;
    const std::string path = m_Path;
    if (!StartVerifiedUpdater(m_Info, path, error)) {
        m_Path.clear();
        m_Refusal = error;
        m_Status->SetLabel(error);
        m_Status->Show();
        Layout();
        EndModal(wxID_CANCEL);
        return;
    }
    m_Path.clear();  // it runs now: its file is the updater's
    EndModal(wxID_OK);
}
