#include "interface/app/WindowPrompts.h"

#include <future>
#include <memory>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/evtloop.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "core/common/DebugLog.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "interface/common/ChoosingDialogs.h"
#include "interface/common/MessageBoxes.h"
#include "interface/common/PathFileDialog.h"
#include "interface/common/SingleChoiceDialog.h"
#include "interface/windows/BackupChoosers.h"

namespace {

// Runs `ask` on the GUI thread and returns its answer; `cancelled` when the task was
// dropped unrun (the program is closing).
template <class Answer>
Answer AskOnGuiThread(std::function<Answer()> ask, Answer cancelled)
{
    GuiDispatcher& gui = GuiDispatcher::Get();
    if (gui.IsGuiThread())
        return ask();
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = answer->get_future();
    gui.Post([answer, ask = std::move(ask)] { answer->set_value(ask()); });
    answer.reset();  // a dropped task leaves the promise broken
    try {
        return future.get();
    } catch (const std::future_error&) {
        return cancelled;
    }
}

bool AskYesNo(const wxString& message, const wxString& extended, long icon)
{
    TranslatedMessageDialog dialog(nullptr, message, " ", wxYES_NO | icon | wxCENTRE);
    dialog.SetExtendedMessage(extended);
    return dialog.ShowModal() == wxID_YES;
}

void Tell(const wxString& message, const wxString& extended, long icon)
{
    TranslatedMessageDialog dialog(nullptr, message, " ", wxOK | icon | wxCENTRE);
    dialog.SetExtendedMessage(extended);
    dialog.ShowModal();
}

std::optional<wxString> ChooseTitle(const wxString& caption, const wxString& message,
                                    const std::vector<wxString>& titles)
{
    wxArrayString choices;
    for (const wxString& title : titles)
        choices.Add(title);
    SingleChoiceDialog dialog(nullptr, message, caption, choices);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetStringSelection();
}

}  // namespace

void RequestProgramAttention()
{
    // The toolkit's GTK attention request needs a running event loop.
    if (!wxEventLoopBase::GetActive())
        return;
    wxWindow* window = wxGetActiveWindow();
    if (!window && wxTheApp)
        window = wxTheApp->GetTopWindow();
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window ? wxGetTopLevelParent(window) : nullptr))
        top->RequestUserAttention(wxUSER_ATTENTION_INFO);
}

// ---- Backups ------------------------------------------------------------------------------

std::optional<DestinationChoice> WindowBackupPrompts::SelectBackupDestination(const Job&)
{
    SelectUserBackupDestinationDialog dialog;
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return DestinationChoice{dialog.m_pDestinationPicker->GetPath(), dialog.m_pPermanentCheckBox->GetValue()};
}

bool WindowBackupPrompts::AskCreateJobForFolder(const wxString& folder)
{
    HB_LOG_DEBUG(wxString::Format("No job backs up \"%s\"; asking whether to make one", folder));
    return AskYesNo(wxGetTranslation("Could not find any such job."),
                    wxGetTranslation("That folder does not belong to any job. Would you like to create a job for it?"),
                    wxICON_ERROR);
}

bool WindowBackupPrompts::AskSelectJob()
{
    return AskYesNo(wxGetTranslation("That folder belongs to more than one job."),
                    wxGetTranslation("Would you like to select the job it belongs to?"), wxICON_INFORMATION);
}

std::optional<wxString> WindowBackupPrompts::ChooseJob(const std::vector<wxString>& titles)
{
    return ChooseTitle(wxGetTranslation("Existing Jobs"), wxGetTranslation("Select the job associated with the folder: "),
                       titles);
}

void WindowBackupPrompts::RequestAttention() { RequestProgramAttention(); }

void WindowBackupPrompts::ShowJobBackups(const wxString& jobTitle)
{
    InterfaceManager& ui = InterfaceManager::Get();
    ui.ShowBackupManagerForJob(jobTitle);
    ui.RefreshBackupList(jobTitle);
}

// ---- Restores ----------------------------------------------------------------------------

std::optional<wxString> WindowRestorePrompts::ChooseRestoreDestination(const Job&)
{
    return AskOnGuiThread<std::optional<wxString>>(
        []() -> std::optional<wxString> {
            ChoosingDirDialog dialog(wxGetTranslation("Select a destination to restore to:"));
            if (dialog.ShowModal() != wxID_OK)
                return std::nullopt;
            return dialog.ChosenPath();
        },
        std::nullopt);
}

bool WindowRestorePrompts::AskOverwriteFolder(const wxString&)
{
    return AskOnGuiThread<bool>(
        [] {
            return AskYesNo(wxGetTranslation("Found similar files:"),
                            wxGetTranslation("A folder with the same name already exists. Overwrite it?"),
                            wxICON_WARNING);
        },
        false);
}

bool WindowRestorePrompts::AskDeletePartialFiles(const wxString& folder)
{
    return AskDeleteCanceledChain(folder, wxGetTranslation("Restore canceled."));
}

bool WindowRestorePrompts::AskDeleteCanceledChain(const wxString&, const wxString& heading)
{
    return AskOnGuiThread<bool>(
        [heading] {
            return AskYesNo(heading, wxGetTranslation("Delete any partially restored files?"), wxICON_ERROR);
        },
        false);
}

// ---- Snapshots ----------------------------------------------------------------------------

bool WindowSnapshotPrompts::AskCreateJobForFile(const wxString&)
{
    return AskYesNo(wxGetTranslation("Couldn't find any such job."),
                    wxGetTranslation("Would you like to create a new job for it?"), wxICON_ERROR);
}

bool WindowSnapshotPrompts::AskSelectJob()
{
    return AskYesNo(wxGetTranslation("The file you've selected belongs to more than one job."),
                    wxGetTranslation("Would you like to select the job it belongs to?"), wxICON_INFORMATION);
}

std::optional<wxString> WindowSnapshotPrompts::ChooseJob(const std::vector<wxString>& titles)
{
    return ChooseTitle(wxGetTranslation("Existing Jobs:"), wxGetTranslation("Select the job associated with the file: "),
                       titles);
}

void WindowSnapshotPrompts::RequestAttention() { RequestProgramAttention(); }

std::optional<SnapshotEntry> WindowSnapshotPrompts::ChooseSnapshot(const wxString& title,
                                                                   const std::vector<wxDateTime>&,
                                                                   const SnapshotMap& versions)
{
    BackupSelectorDialog dialog(title, versions);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    for (const auto& [created, entry] : versions)
        if (entry.Path == dialog.m_SelectedBackupPath && entry.Type == dialog.m_SelectedSnapshotType)
            return entry;
    return std::nullopt;
}

std::optional<wxString> WindowSnapshotPrompts::AskSaveLocation(const wxString& message, const wxString& defaultFile,
                                                               const wxString& wildcard, const wxString& folder)
{
    return AskOnGuiThread<std::optional<wxString>>(
        [message, defaultFile, wildcard, folder]() -> std::optional<wxString> {
            PathFileDialog dialog(nullptr, message, defaultFile, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            dialog.SetDirectory(folder);
            if (dialog.ShowModal() != wxID_OK)
                return std::nullopt;
            return dialog.ChosenPath();
        },
        std::nullopt);
}

void WindowSnapshotPrompts::ShowSnapshotMissing()
{
    AskOnGuiThread<bool>(
        [] {
            Tell(wxGetTranslation("Missing information for file"),
                 wxGetTranslation("A snapshot of the file you've selected doesn't exist."), wxICON_ERROR);
            return true;
        },
        false);
}

void WindowSnapshotPrompts::ShowSnapshotRestored(const wxString& destination)
{
    AskOnGuiThread<bool>(
        [destination] {
            Tell(wxGetTranslation("Snapshot restore complete!"),
                 wxString::Format(wxGetTranslation("Snapshot restored successfully: \"%s\""), destination),
                 wxICON_INFORMATION);
            return true;
        },
        false);
}
