#include "interface/windows/FirstTimeUseDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/app/Newsletter.h"
#include "core/common/Constants.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/DesktopIntegration.h"
#include "core/settings/SettingKeys.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/MessageBoxes.h"
#include "platform/ProgramFolder.h"

using DialogParts::T;

FirstTimeUseDialog::FirstTimeUseDialog(wxWindow*)
    : FirstTimeUseDialogBase(nullptr, wxID_ANY, T("Welcome to Harbell"), wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    m_pLanguageChoice->SetSelection(FirstRunChoices::Offered().LanguagePosition);
    m_pColorSchemeChoice->SetSelection(1);
    m_pAccentChoice->SetSelection(0);
    ConfigManager::Get().SetLongSetting(SettingKey::ColorScheme, m_pColorSchemeChoice->GetSelection());
    ConfigManager::Get().SetLongSetting(SettingKey::ColorSchemeAccent, m_pAccentChoice->GetSelection());
    ApplyColorScheme();
    m_Reply->Done = [this](bool subscribed) {
        m_SigningUp = false;
        ShowNewsletterOutcome(subscribed);
    };
}

FirstTimeUseDialog::~FirstTimeUseDialog()
{
    m_Reply->Done = nullptr;
}

void FirstTimeUseDialog::ApplyColorScheme()
{
    ApplySchemeBackground(this);
    ApplySchemeBackground(m_MainListBook);
    for (wxButton* button : {m_pBackButton, m_pNextButton, m_pSignUpButton})
        ApplyAccentBackground(button);
    Refresh(true);
}

FirstRunChoices FirstTimeUseDialog::ReadChoices() const
{
    FirstRunChoices choices;
    choices.EnableAnalytics = m_pAnalyticsCheck->GetValue();
    choices.AutoStartMinimized = m_pAutoStartCheck->GetValue();
    choices.IntegrateIntoFileManager = m_pIntegrateCheck->GetValue();
    choices.AutomaticallyUpdateTranslations = m_pTranslationsCheck->GetValue();
    choices.RunUpdateCheckAtStart = m_pUpdateCheck->GetValue();
    choices.LanguagePosition = m_pLanguageChoice->GetSelection();
    return choices;
}

void FirstTimeUseDialog::OnUpdateUI(wxUpdateUIEvent&)
{
    m_pSignUpButton->Enable(!m_SigningUp && !m_pFirstNameText->IsEmpty() && !m_pEmailText->IsEmpty());
    // The buttons follow the page shown, however it was reached (the page list too): the
    // last page finishes, the first has nothing to go back to.
    const int page = m_MainListBook->GetSelection();
    const wxString next = T(page == Settings ? "Finish" : "Next");
    if (m_pNextButton->GetLabel() != next) {
        m_pNextButton->SetLabel(next);
        Layout();
    }
    m_pBackButton->Enable(page > Welcome);
}

// The request runs on a worker with time limits of its own; its answer is shown while the
// dialog is there, and the fields stay as they were either way.
void FirstTimeUseDialog::OnSubscribe(wxCommandEvent&)
{
    if (m_SigningUp)
        return;
    if (NewsletterOptions::DefaultAddress().empty()) {
        ShowMessageBox(T(NoNewsletterAddressText), " ", wxOK | wxICON_INFORMATION | wxCENTRE, this);
        return;
    }
    m_SigningUp = true;
    m_pSignUpButton->Disable();
    if (!StartNewsletterSignup(m_Reply, m_pEmailText->GetValue(), m_pFirstNameText->GetValue()))
        m_Reply->Done(false);
}

void FirstTimeUseDialog::OnColorSchemeChanged(wxCommandEvent&)
{
    const int scheme = m_pColorSchemeChoice->GetSelection();
    const int accent = m_pAccentChoice->GetSelection();
    ConfigManager::Get().SetLongSetting(SettingKey::ColorScheme, scheme == wxNOT_FOUND ? 1 : scheme);
    ConfigManager::Get().SetLongSetting(SettingKey::ColorSchemeAccent, accent == wxNOT_FOUND ? 0 : accent);
    ApplyColorScheme();
}

void FirstTimeUseDialog::OnBack(wxCommandEvent&)
{
    const int page = m_MainListBook->GetSelection();
    if (page <= Welcome)
        return;
    m_MainListBook->SetSelection(static_cast<size_t>(page - 1));
    m_pNextButton->SetLabel(T("Next"));
}

void FirstTimeUseDialog::OnNext(wxCommandEvent&)
{
    const int page = m_MainListBook->GetSelection();
    if (page == wxNOT_FOUND)
        return;
    if (page == Settings) {
        Finish();
        return;
    }
    m_MainListBook->SetSelection(static_cast<size_t>(page + 1));
    m_pNextButton->SetLabel(T(page + 1 == Settings ? "Finish" : "Next"));
    Layout();
}

void FirstTimeUseDialog::Finish()
{
    const FirstRunChoices choices = ReadChoices();
    choices.Store();
    const std::string programFolder = GetProgramFolder();
    wxString error;
    if (!SetAutostart(choices.AutoStartMinimized, programFolder, error))
        ShowMessageBox(error, T("Harbell"), wxOK | wxICON_ERROR | wxCENTRE, this);
    // Nothing is registered before the first run, so there is only something to do when ticked.
    if (choices.IntegrateIntoFileManager) {
        wxBusyCursor busy;
        if (!SetFileManagerIntegration(true, programFolder, error)) {
            ConfigManager::Get().SetSetting(SettingKey::IntegrateIntoWindowsExplorer, false);
            ShowMessageBox(wxString::Format(T("The file manager integration could not be set up:\n%s"), error),
                         T("Harbell"), wxOK | wxICON_ERROR | wxCENTRE, this);
        }
    }
    EndModal(wxID_OK);
}
