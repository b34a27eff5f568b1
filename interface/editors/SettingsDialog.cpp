#include "interface/editors/SettingsDialog.h"

#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/richtooltip.h>
#include <wx/stattext.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/common/DebugLog.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/DesktopIntegration.h"
#include "core/settings/SavedPasswordFile.h"
#include "interface/accounts/EmailSettingsDialog.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/MessageBoxes.h"
#include "platform/ProgramFolder.h"
#include "platform/RandomSource.h"

SettingsDialog::SettingsDialog(wxWindow* parent)
    : SettingsDialogBase(parent, wxID_ANY, wxGetTranslation("Options"), wxDefaultPosition, wxSize(1000, 800),
                         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    AnalyticsManager::Get().SendScreenview("Settings Dialog");
    ApplyColorScheme();
    m_TempFolder->GetTextCtrl()->SetFont(UiFont(11));
    m_LogsFolder->GetTextCtrl()->SetFont(UiFont(11));
    const SettingsForm form = SettingsForm::Load();
    m_IntegrationWasOn = form.IntegrateIntoFileManager;
    ShowForm(form);
    DialogParts::KeepChooserAtValue(m_TempFolder);
    DialogParts::KeepChooserAtValue(m_LogsFolder);
}

SettingsForm SettingsDialog::ReadControls() const
{
    SettingsForm form;
    form.AutoStartMinimized = m_AutoStart->GetValue();
    form.IntegrateIntoFileManager = m_Integrate->GetValue();
    form.TempFolder = m_TempFolder->GetPath();
    form.AutomaticallyUpdateTranslations = m_UpdateTranslations->GetValue();
    form.RunUpdateCheckAtStart = m_UpdateCheck->GetValue();
    form.EnableAnalytics = m_Analytics->GetValue();
    form.AskBackupCreate = m_AskBackupCreate->GetValue();
    form.AskBackupRestore = m_AskBackupRestore->GetValue();
    form.AskBackupDelete = m_AskBackupDelete->GetValue();
    form.AskJobDelete = m_AskJobDelete->GetValue();
    form.AlwaysOnTop = m_AlwaysOnTop->GetValue();
    form.MarkOddEvenRows = m_OddEvenRows->GetValue();
    form.ShowGettingStarted = m_GettingStarted->GetValue();
    form.ColorScheme = m_ColorScheme->GetSelection();
    form.Accent = m_Accent->GetSelection();
    form.LanguagePosition = m_Language->GetSelection();
    form.LogsFolder = m_LogsFolder->GetPath();
    form.DeleteLogsOlderThan = m_DeleteOlder->GetValue();
    form.DeleteLogsLargerThan = m_DeleteLarger->GetValue();
    form.EnableEncryption = m_EnableEncryption->GetValue();
    form.Password = m_Password->GetValue();
    form.RepeatPassword = m_RepeatPassword->GetValue();
    form.SendEmailForSuccessfulJobs = m_MailSuccess->GetValue();
    form.SendEmailForFailedJobs = m_MailFailure->GetValue();
    form.AttachDetailedReport = m_AttachReport->GetValue();
    form.SilentMode = m_SilentMode->GetValue();
    form.FadeNotificationsDialog = m_FadeNotifications->GetValue();
    return form;
}

void SettingsDialog::ShowForm(const SettingsForm& form)
{
    m_AutoStart->SetValue(form.AutoStartMinimized);
    m_Integrate->SetValue(form.IntegrateIntoFileManager);
    m_TempFolder->SetPath(form.TempFolder);
    DialogParts::AimChooserAtValue(m_TempFolder);
    m_UpdateTranslations->SetValue(form.AutomaticallyUpdateTranslations);
    m_UpdateCheck->SetValue(form.RunUpdateCheckAtStart);
    m_Analytics->SetValue(form.EnableAnalytics);
    m_AskBackupCreate->SetValue(form.AskBackupCreate);
    m_AskBackupRestore->SetValue(form.AskBackupRestore);
    m_AskBackupDelete->SetValue(form.AskBackupDelete);
    m_AskJobDelete->SetValue(form.AskJobDelete);
    m_AlwaysOnTop->SetValue(form.AlwaysOnTop);
    m_OddEvenRows->SetValue(form.MarkOddEvenRows);
    m_GettingStarted->SetValue(form.ShowGettingStarted);
    m_ColorScheme->SetSelection(form.ColorScheme);
    m_Accent->SetSelection(form.Accent);
    m_Language->SetSelection(form.LanguagePosition);
    m_LogsFolder->SetPath(form.LogsFolder);
    DialogParts::AimChooserAtValue(m_LogsFolder);
    m_DeleteOlder->SetValue(static_cast<int>(form.DeleteLogsOlderThan));
    m_DeleteLarger->SetValue(static_cast<int>(form.DeleteLogsLargerThan));
    m_EnableEncryption->SetValue(form.EnableEncryption);
    m_Password->ChangeValue(form.Password);
    m_RepeatPassword->ChangeValue(form.RepeatPassword);
    m_MailSuccess->SetValue(form.SendEmailForSuccessfulJobs);
    m_MailFailure->SetValue(form.SendEmailForFailedJobs);
    m_AttachReport->SetValue(form.AttachDetailedReport);
    m_SilentMode->SetValue(form.SilentMode);
    m_FadeNotifications->SetValue(form.FadeNotificationsDialog);
}

void SettingsDialog::ApplyColorScheme()
{
    ApplySchemeBackground(this);
    ApplySchemeBackground(m_Listbook->GetListView());
    for (wxButton* button : {m_TempBrowse, m_LogsBrowse, m_Clean, m_Generate, m_EmailSettings, m_Save, m_Cancel, m_Reset})
        ApplyAccentBackground(button);
    Refresh();
}

void SettingsDialog::ShowTip(wxWindow* target, const wxString& title, const wxString& message)
{
    m_LastPrompt = title.empty() ? message : title + " " + message;
    DialogParts::ShowTip(title, message, target, wxICON_AUTH_NEEDED);
}

void SettingsDialog::ShowError(const wxString& message)
{
    m_LastPrompt = message;
    TranslatedMessageDialog dialog(this, message, wxGetTranslation("Options"), wxOK | wxICON_ERROR | wxCENTRE);
    dialog.ShowModal();
}

void SettingsDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    const bool encryption = m_EnableEncryption->GetValue();
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{m_Password, m_RepeatPassword, m_PasswordLabel, m_RepeatPasswordLabel})
        window->Enable(encryption);
    ShowLogUnits();
}

void SettingsDialog::OnClearTempFolder(wxCommandEvent& event)
{
    try {
        ConfigManager::Get().StartTempFolderCleanup();
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("Temp folder clean-up not started: %s", error.what()));
    }
    AnalyticsManager::Get().SendEvent("Settings - Clear Temp Folder", "Usage");
}

void SettingsDialog::OnColorSchemeChanged(wxCommandEvent& event)
{
    const int scheme = m_ColorScheme->GetSelection();
    const int accent = m_Accent->GetSelection();
    StoreColorScheme(scheme, accent);
    if (scheme == 0 || scheme == 1)
        ::ApplyColorScheme(scheme, accent < 0 ? 0 : accent);
    ApplyColorScheme();
}

void SettingsDialog::OnLanguageChanged(wxCommandEvent& event)
{
    ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, LanguageCodeOfPosition(m_Language->GetSelection()));
    if (!ConfigManager::Get().Save())
        HB_LOG_DEBUG("The settings file could not be written after the language change");
    m_LastPrompt = _("Harbell needs to be restarted for the language change to take effect.");
    TranslatedMessageDialog dialog(this, m_LastPrompt, _("Language Settings:"), wxOK | wxCENTRE);
    dialog.ShowModal();
}

void SettingsDialog::OnGeneratePassword(wxCommandEvent& event)
{
    const PasswordClasses classes{m_Letters->GetValue(), m_Lower->GetValue(), m_Digits->GetValue(),
                                  m_Symbols->GetValue()};
    unsigned long length = 0;
    if (!m_PasswordLength->GetValue().ToULong(&length))
        length = 0;
    std::optional<wxString> password;
    try {
        password = GeneratePassword(classes, length, RandomSource::Get());
    } catch (const std::exception& error) {
        ShowError(wxString::Format(wxGetTranslation("No password could be generated: %s"), error.what()));
        return;
    }
    if (!password) {
        ShowTip(m_Letters, wxGetTranslation("No Selection:"), wxGetTranslation("Please select some password options"));
        return;
    }
    m_Generated->ChangeValue(*password);
}

void SettingsDialog::OnEmailSettings(wxCommandEvent& event)
{
    EmailSettingsDialog dialog(this);
    dialog.ShowModal();
}

void SettingsDialog::SaveDesktopIntegration(const SettingsForm& form)
{
    const std::string programFolder = GetProgramFolder();
    wxString error;
    if (!SetAutostart(form.AutoStartMinimized, programFolder, error))
        ShowError(error);
    // The registration tool runs only when the choice changed: it needs the rights to
    // write the file manager's extension folder, and its failure is reported.
    if (form.IntegrateIntoFileManager != m_IntegrationWasOn) {
        wxBusyCursor busy;
        if (SetFileManagerIntegration(form.IntegrateIntoFileManager, programFolder, error)) {
            m_IntegrationWasOn = form.IntegrateIntoFileManager;
        } else {
            ConfigManager::Get().SetSetting(SettingKey::IntegrateIntoWindowsExplorer, m_IntegrationWasOn);
            m_Integrate->SetValue(m_IntegrationWasOn);
            ShowError(wxString::Format(form.IntegrateIntoFileManager
                                           ? wxGetTranslation("The file manager integration could not be set up:\n%s")
                                           : wxGetTranslation("The file manager integration could not be removed:\n%s"),
                                       error));
        }
    }
}

bool SettingsDialog::SaveSecurityPage(const SettingsForm& form)
{
    const wxString stored = ConfigManager::Get().GetStringSetting(SettingKey::EncryptedBackupPassword, "");
    const bool fileExists = wxFileExists(GetSavedPasswordPath());
    switch (CheckSecurityPage(form, fileExists, stored)) {
    case SecurityCheck::NoPassword:
        m_Listbook->ChangeSelection(SecurityPage);
        ShowTip(m_Password, wxEmptyString, wxGetTranslation("Please enter a password."));
        return false;
    case SecurityCheck::NoRepeat:
        m_Listbook->ChangeSelection(SecurityPage);
        ShowTip(m_RepeatPassword, wxEmptyString, wxGetTranslation("Please enter a password."));
        return false;
    case SecurityCheck::Mismatch:
        m_Listbook->ChangeSelection(SecurityPage);
        ShowTip(m_RepeatPassword, wxEmptyString, wxGetTranslation("Passwords do not match."));
        return false;
    case SecurityCheck::AskReplace: {
        TranslatedMessageDialog question(this, wxGetTranslation("We've found a previous encryption password"), " ",
                                 wxYES_NO | wxICON_INFORMATION | wxCENTRE);
        question.SetExtendedMessage(wxGetTranslation(
            "It looks like you have previously set a password to encrypt your backups.\n\nSome operations may "
            "fail If Harbell cannot decrypt your old backups with your current password.\n\nDo you want to "
            "replace the existing password?"));
        if (question.ShowModal() != wxID_YES)
            return false;
        break;
    }
    case SecurityCheck::Off:
    case SecurityCheck::Accept: break;
    }
    if (!StoreSecurityPage(form)) {
        // The saved password is what backups are encrypted with: a failed write must not
        // read as success.
        m_Listbook->ChangeSelection(SecurityPage);
        ShowTip(m_Password, wxGetTranslation("Not saved:"),
                form.EnableEncryption
                    ? wxString::Format(wxGetTranslation("The password could not be written to %s."),
                                       GetSavedPasswordPath())
                    : wxString::Format(wxGetTranslation("The saved password %s could not be removed."),
                                       GetSavedPasswordPath()));
        return false;
    }
    return true;
}

void SettingsDialog::OnSave(wxCommandEvent& event)
{
    const SettingsForm form = ReadControls();
    StoreGeneralInterfaceAndLogs(form);
    SaveDesktopIntegration(form);
    if (!SaveSecurityPage(form))
        return;
    StoreNotifications(form);
    AnalyticsManager::Get().SendEvent("Saving Settings Dialog", "Usage");
    EndModal(wxID_OK);
}

void SettingsDialog::OnCancel(wxCommandEvent& event)
{
    EndModal(wxID_CANCEL);
}

void SettingsDialog::OnReset(wxCommandEvent& event)
{
    TranslatedMessageDialog question(this, wxGetTranslation("Confirm Reset Settings"), " ",
                             wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    question.SetExtendedMessage(wxGetTranslation("Do you want to reset your current settings?"));
    if (question.ShowModal() != wxID_YES)
        return;
    SettingsForm form = ReadControls();
    form.ResetToDefaults();
    ShowForm(form);
}
