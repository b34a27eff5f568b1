#include "interface/app/WindowJobPrompts.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "core/common/ChooserDefaults.h"
#include "core/common/DebugLog.h"
#include "core/jobs/Job.h"
#include "interface/accounts/RemoteAccountDialogs.h"
#include "interface/common/MessageBoxes.h"
#include "interface/editors/JobDialog.h"
#include "interface/windows/ImportExportDialog.h"

namespace {

const char* const kBundleWildcard = "Harbell Jobs (*.harbelljobs)|*.harbelljobs";

}  // namespace

WindowJobPrompts::WindowJobPrompts(wxWindow* mainWindow)
    : m_pMainWindow(mainWindow), m_pEditor(new JobDialog(mainWindow)),
      m_pSignInPage(std::make_unique<WindowSignInPage>([this](bool create) { return SignInWindow(create); }))
{
    m_pEditor->Hide();
    SignInPage::Install(m_pSignInPage.get());
}

ConnectedServiceConnectorDialog* WindowJobPrompts::SignInWindow(bool create)
{
    // Made on first use: the embedded browser costs a process of its own.
    if (!m_pSignInWindow && create) {
        m_pSignInWindow = new ConnectedServiceConnectorDialog(m_pEditor);
        m_pSignInWindow->Hide();
    }
    return m_pSignInWindow;
}

WindowJobPrompts::~WindowJobPrompts()
{
    SignInPage::Install(nullptr);
    m_pEditor->Destroy();  // with the sign-in window
}

bool WindowJobPrompts::ConfirmInvalidJob(const wxString& title)
{
    TranslatedMessageDialog dialog(nullptr, wxGetTranslation("Invalid Job Found."), " ",
                           wxOK | wxCANCEL | wxICON_ERROR | wxCENTRE);
    dialog.SetExtendedMessage(wxString::Format(wxGetTranslation("The job: \"%s\" is invalid. Select OK to edit it."), title));
    return dialog.ShowModal() == wxID_OK;
}

bool WindowJobPrompts::EditJob(Job& job, EditorStart start)
{
    // The pump runs inside the editor's modal loop: a second request must not reopen it.
    if (m_pEditor->IsModal()) {
        HB_LOG_DEBUG(wxString::Format("Job editor busy; \"%s\" not opened", job.Title));
        return false;
    }
    m_pEditor->OpenJob(m_pMainWindow, job, start != EditorStart::New);
    if (start == EditorStart::StoredActivities)
        m_pEditor->SelectPage(EditorPage::Activities);
    if (m_pEditor->ShowModal() != wxID_OK)
        return false;
    job = m_pEditor->GetJob();
    return true;
}

std::optional<std::vector<size_t>> WindowJobPrompts::ChooseJobs(const std::vector<wxString>& titles, BundleMode mode)
{
    ImportExportDialog dialog(titles, mode == BundleMode::Import);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.CheckedRows();
}

bool WindowJobPrompts::ConfirmImportedCommands(const std::vector<ImportedCommand>& commands)
{
    wxString list;
    for (const ImportedCommand& command : commands)
        list += wxString::Format("%s (%s): %s\n", command.JobTitle, command.DisplayText, command.CommandText);
    TranslatedMessageDialog dialog(nullptr, wxGetTranslation("The imported jobs run these commands. Let them run?"), " ",
                           wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE);
    dialog.SetExtendedMessage(list);
    return dialog.ShowModal() == wxID_YES;
}

std::optional<wxString> WindowJobPrompts::AskExportPath()
{
    wxFileDialog dialog(nullptr, wxGetTranslation("Export Harbell Jobs"), ChooserFolder(), "HarbellJobs",
                        kBundleWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

std::optional<wxString> WindowJobPrompts::AskImportPath()
{
    wxFileDialog dialog(nullptr, wxGetTranslation("Import Harbell Jobs"), ChooserFolder(), wxEmptyString,
                        kBundleWildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

void WindowJobPrompts::ShowMessage(MessageKind kind, const wxString& message, const wxString& extended)
{
    HB_LOG_DEBUG(message + " " + extended);
    const long icon = kind == MessageKind::Error     ? wxICON_ERROR
                      : kind == MessageKind::Warning ? wxICON_WARNING
                                                     : wxICON_INFORMATION;
    TranslatedMessageDialog dialog(nullptr, message, " ", wxOK | icon | wxCENTRE);
    dialog.SetExtendedMessage(extended);
    dialog.ShowModal();
}

void WindowJobPrompts::ResetAccountSetupPage(int provider)
{
    HB_LOG_DEBUG(wxString::Format("Sign-in window reset for provider %d", provider));
    m_pSignInPage->Reset();
}
