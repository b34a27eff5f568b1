#include <wx/busyinfo.h>
#include <wx/dataview.h>
#include <wx/listbook.h>
#include <wx/msgdlg.h>
#include <wx/richtooltip.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/backup/StoredBackupCommands.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/jobs/JobManager.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedBackupPassword.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/common/DialogParts.h"
#include "interface/common/MessageBoxes.h"
#include "interface/frame/HarbellFrame.h"

#include "interface/accounts/RemoteAccountDialogs.h"
#include "interface/common/PathFileDialog.h"
#include "interface/pages/BackupsPage.h"

namespace {

constexpr const char* kSettingsFilter = "Harbell Settings (*.harbellsettings)|*.harbellsettings";

void ShowDone(const wxString& message, const wxString& extended)
{
    TranslatedMessageDialog dialog(nullptr, message, " ", wxOK | wxCENTRE | wxICON_INFORMATION);
    dialog.SetExtendedMessage(extended);
    dialog.ShowModal();
}

}  // namespace

void HarbellFrame::ShowTipOver(wxWindow* window, const wxString& title, const wxString& message)
{
    HB_LOG_DEBUG(wxString::Format("Prompt: %s %s", title, message));
    DialogParts::ShowTip(title, message, window);
}

void HarbellFrame::ExportSettings()
{
    AnalyticsManager::Get().SendEvent("Ribbon Export Settings", "Usage");
    PathFileDialog dialog(nullptr, _("Export Harbell Settings"), "HarbellSettings", kSettingsFilter,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, "filedlg");
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    wxString path = dialog.ChosenPath();
    if (!path.Lower().EndsWith(".harbellsettings"))
        path += ".harbellsettings";
    if (!SettingsFileParser::SaveSettings(path)) {
        TranslatedMessageDialog error(nullptr, wxString::Format(_("The settings could not be written to %s."), path), " ",
                              wxOK | wxCENTRE | wxICON_ERROR);
        error.ShowModal();
        return;
    }
    ShowDone(_("Settings export completed successfully!"), _("Your settings export was successful!"));
}

void HarbellFrame::ImportSettings()
{
    AnalyticsManager::Get().SendEvent("Ribbon Import Settings", "Usage");
    PathFileDialog dialog(nullptr, _("Import Harbell Settings"), wxString(), kSettingsFilter,
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST, "filedlg");
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    wxString whyNot;
    if (!SettingsFileParser::LoadSettings(dialog.ChosenPath(), &whyNot)) {
        TranslatedMessageDialog error(nullptr, wxString::Format(_("The settings could not be imported from %s."),
                                                        dialog.ChosenPath()),
                              " ", wxOK | wxCENTRE | wxICON_ERROR);
        error.SetExtendedMessage(whyNot + "\n" + _("Your settings were not changed."));
        error.ShowModal();
        return;
    }
    FinishLayout();
    // The layout step folds every left pane away; the imported flags decide which show,
    // so they are applied (and later saved) as imported, not as the panes were left.
    ReapplyInterfaceSettings();
    ApplyColumnVisibility();
    ApplyColorScheme();
    ShowDone(_("Settings import completed successfully!"), _("Your settings import was successful."));
}

wxString HarbellFrame::GetSelectedBackupPath() const
{
    return m_BackupsPage->GetSelectedBackupPath();
}

void HarbellFrame::ConvertSelectedBackup(bool encrypt)
{
    AnalyticsManager::Get().SendEvent(encrypt ? "Ribbon Encrypt Backups" : "Ribbon Decrypt Backups", "Usage");
    const BackupCryptCommand command = encrypt ? BackupCryptCommand::Encrypt : BackupCryptCommand::Decrypt;
    const bool selected = m_BackupList->GetSelectedItemsCount() > 0;
    const wxString title = SelectedJobTitle(m_BackupsLeftPaneList, 0);
    Job job;
    if (!title.empty() && JobManager::Get().HasJob(title))
        job = JobManager::Get().GetJob(title);
    const SavedBackupPassword password = SavedBackupPassword::Read();
    const wxString path = selected ? GetSelectedBackupPath() : wxString();

    auto show = [&](const BackupCryptPrompt& prompt) {
        if (prompt.Where == BackupCryptPrompt::Target::JobPane) {
            ShowBackupManagerPage();
            m_MainListbook->SetSelection(m_MainListbook->FindPage(m_BackupsPanel));
            ShowTipOver(m_BackupsLeftPaneList, prompt.Title, prompt.Message);
        } else if (prompt.Where == BackupCryptPrompt::Target::BackupList) {
            m_MainListbook->SetSelection(m_MainListbook->FindPage(m_BackupsPanel));
            ShowTipOver(m_BackupList, prompt.Title, prompt.Message);
        }
    };
    const BackupCryptPrompt check = CheckBackupCrypt(command, selected, job.IsValid(), password.Text(), path);
    if (check.Where != BackupCryptPrompt::Target::None || !job.IsValid()) {
        show(check);
        return;
    }

    BackupCryptPrompt failure;
    {
        wxWindowDisabler disabled;
        wxBusyInfo busy(wxBusyInfoFlags()
                            .Parent(m_BackupList)
                            .Title(encrypt ? _("Encryption in progress.") : _("Decryption in progress."))
                            .Text(encrypt ? _("Please wait, encrypting backup.") : _("Please wait, decrypting backup."))
                            .Foreground(*wxWHITE)
                            .Background(*wxBLACK)
                            .Transparency(204));
        failure = RunBackupCrypt(command, path, password.Text(), job);
    }
    if (failure.Where != BackupCryptPrompt::Target::None)
        show(failure);
    else
        m_BackupsPage->ShowJobNow(JobManager::Get().GetJob(job.Title));
}

void HarbellFrame::OnRibbonManageCloudStorageAccounts(wxRibbonButtonBarEvent&)
{
    AnalyticsManager::Get().SendEvent("Ribbon Manage Cloud Storage Accounts", "Usage");
    ShowRemoteAccountManager(this);
}

void HarbellFrame::OnRibbonImportBackups(wxRibbonButtonBarEvent&)
{
    AnalyticsManager::Get().SendEvent("Ribbon Import Backups", "Usage");
    ImportBackupsForSelectedJob();
}
