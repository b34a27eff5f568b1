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

namespace {

wxButton* FlatButton(wxWindow* parent, const wxString& label, const char* name)
{
    auto* button = new DialogParts::BorderlessButton(parent, label, 0, name);
    return button;
}

}  // namespace

UpdatesDialogBase::UpdatesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "UpdatesDialogBase")
{
    InitSettingsDialogBaseBitmaps();
    SetIcons(LoadSettingsDialogIcons("UpdatesDialogIcon"));
    const int border = FromDIP(5);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* pictureColumn = new wxBoxSizer(wxVERTICAL);
    pictureColumn->Add(new wxStaticBitmap(this, wxID_ANY, LoadAppFrameBitmap("AppIcon64x64")), 0, wxALL, border);
    pictureColumn->AddStretchSpacer();
    top->Add(pictureColumn, 0, wxEXPAND, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_Headline = new wxStaticText(this, wxID_ANY, wxGetTranslation("A new version of Harbell ( %d.%d.%d ) is available."),
                                  wxDefaultPosition, wxDefaultSize, 0, "Headline");
    m_Headline->SetFont(UiFont(11));
    column->Add(m_Headline, 0, wxALL, border);
    auto* notesLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("Release notes:"));
    notesLabel->SetFont(UiFont(11));
    column->Add(notesLabel, 0, wxALL, border);
    m_Notes = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "ReleaseNotes");
    m_Notes->SetFont(UiFont(11));
    column->Add(m_Notes, 1, wxEXPAND | wxALL, border);
    m_Question = new wxStaticText(this, wxID_ANY, wxGetTranslation("Would you like to download it now?"));
    m_Question->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
    column->Add(m_Question, 0, wxALL, border);
    m_Status = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "Status");
    m_Status->SetFont(UiFont(11));
    m_Status->SetForegroundColour(wxColour(176, 0, 0));
    column->Add(m_Status, 0, wxALL, border);
    m_Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                          wxDefaultValidator, "Gauge");
    m_Gauge->SetValue(10);
    column->Add(m_Gauge, 0, wxEXPAND | wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_Download = FlatButton(this, wxGetTranslation("Download Harbell"), "Download");
    m_Install = FlatButton(this, wxGetTranslation("Don't download"), "Install");
    buttons->Add(m_Download, 0, wxALL, border);
    buttons->Add(m_Install, 0, wxALL, border);
    buttons->AddStretchSpacer();
    column->Add(buttons, 0, wxEXPAND, 0);
    top->Add(column, 1, wxEXPAND, 0);

    SetSizer(DialogParts::WithWindowBorder(this, top));
    SetMinClientSize(wxSize(300, 300));
    Fit();
    Centre(wxBOTH);
    RegisterAndRestore(this);

    m_Download->Bind(wxEVT_BUTTON, &UpdatesDialogBase::OnDownload, this);
    m_Install->Bind(wxEVT_BUTTON, &UpdatesDialogBase::OnInstall, this);
}

UpdatesDialogBase::~UpdatesDialogBase()
{
    SaveAndUnregister(this);  // while the dialog is whole
    m_Download->Unbind(wxEVT_BUTTON, &UpdatesDialogBase::OnDownload, this);
    m_Install->Unbind(wxEVT_BUTTON, &UpdatesDialogBase::OnInstall, this);
}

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
    Fit();  // the headline's numbers are known only now
    DialogParts::GrowToContentWhenShown(this);
}

UpdatesDialog::~UpdatesDialog()
{
    StopWorker();
    // A file that was checked but not started is not left behind.
    DiscardUpdater(m_Path);
}

wxString UpdatesDialog::FormatNotes(const UpdateInfo& info)
{
    wxString text;
    for (const wxString& line : info.m_Notes) {
        if (line.empty())
            text += "\r\n";
        else if (line == "New:" || line == "Improvements:" || line == "Bug Fixes:")
            text += line + "\r\n";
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
        m_Download->Enable();
        Layout();
        return;
    }
    m_Path = path;
    m_Gauge->SetValue(m_Gauge->GetRange());
    m_Download->Hide();
    m_Install->SetLabel(_("Install Update"));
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
        Layout();
        EndModal(wxID_CANCEL);
        return;
    }
    m_Path.clear();  // it runs now: its file is the updater's
    EndModal(wxID_OK);
}
