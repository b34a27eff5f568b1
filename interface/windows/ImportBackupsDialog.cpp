#include "interface/windows/ImportBackupsDialog.h"

#include <filesystem>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>

#include "core/app/AnalyticsManager.h"
#include "core/backup/BackupImporter.h"
#include "core/app/ShownFileName.h"
#include "core/common/ChooserDefaults.h"
#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/ShownWords.h"
#include "core/common/Utf8.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/Logger.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/common/ListParts.h"

namespace {

// The kind of backup an archive's stored name gives ("_f", "_d", "_i" before the job's
// title), in the interface language; nothing for a name of any other form.
wxString ImportedKind(const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    static const struct {
        const char* prefix;
        const char* kind;
    } kKinds[] = {{"_f", "Full"}, {"_d", "Differential"}, {"_i", "Incremental"}};
    for (const auto& kind : kKinds)
        if (name.StartsWith(kind.prefix))
            return ShownBackupKind(kind.kind);
    return wxString();
}

}  // namespace

struct ImportBackupsDialog::Link {
    ImportBackupsDialog* Dialog = nullptr;  // read and cleared on the GUI thread only
};

ImportBackupsDialog::ImportBackupsDialog(wxWindow* parent, const std::vector<wxString>& paths,
                                         const wxString& destination, const Job& job)
    : ImportBackupsDialogBase(parent), m_Link(std::make_shared<Link>()), m_Count(paths.size())
{
    m_Link->Dialog = this;
    AnalyticsManager::Get().SendScreenview("ImportBackupsDialog\\");
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_CloseButton);
    Refresh();
    m_List->SetRowHeight(35);
    m_CloseButton->Disable();
    Bind(wxEVT_CLOSE_WINDOW, &ImportBackupsDialog::OnCloseWindow, this);
    Bind(wxEVT_CHAR_HOOK, &ImportBackupsDialog::OnCharHook, this);
    m_FileGauge->SetRange(static_cast<int>(std::max<std::size_t>(m_Count, 1)));
    m_OverallGauge->SetRange(static_cast<int>(std::max<std::size_t>(m_Count, 1)));

    // The worker holds copies and the link; every step it reports is applied on the GUI
    // thread, and only while the window is there.
    const std::shared_ptr<Link> link = m_Link;
    auto post = [link](std::function<void(ImportBackupsDialog&)> step) {
        GuiDispatcher::Get().Post([link, step = std::move(step)] {
            if (link->Dialog)
                step(*link->Dialog);
        });
    };
    class Observer final : public ImportObserver {
    public:
        explicit Observer(decltype(post) post) : m_Post(std::move(post)) {}
        void OnArchiveStarted(std::size_t, const wxString& path) override
        {
            m_Post([path](ImportBackupsDialog& dialog) { dialog.ShowStarted(path); });
        }
        void OnArchiveImported(std::size_t, const wxString& path) override
        {
            m_Post([path](ImportBackupsDialog& dialog) { dialog.ShowImported(path); });
        }

    private:
        decltype(post) m_Post;
    };
    const bool started = StartDetachedThread("Backup import", [paths, destination, job, post] {
        Observer observer(post);
        BackupImporter(job, destination).ImportAll(paths, observer);
        post([](ImportBackupsDialog& dialog) { dialog.ShowFinished(true); });
    });
    if (!started) {
        Logger::Get().AddNotification(NotificationType::Error,
                                      _("Import Error: The import could not be started."));
        ShowFinished(false);
    }
}

ImportBackupsDialog::~ImportBackupsDialog()
{
    m_Link->Dialog = nullptr;
}

void ImportBackupsDialog::ShowPercent()
{
    const float share = m_Count ? static_cast<float>(m_Imported) / static_cast<float>(m_Count) * 100.0f : 100.0f;
    m_PercentText->SetLabel(ShownPercent(share));
}

void ImportBackupsDialog::ShowStarted(const wxString& path)
{
    m_CurrentFileText->SetLabel(wxString::Format(_("Importing: \"%s\""), path));
    ShowPercent();
    m_FileGauge->Pulse();
}

void ImportBackupsDialog::ShowImported(const wxString& path)
{
    wxIcon icon;
    icon.CopyFromBitmap(LoadAppFrameBitmap("ImportBackupOk"));
    wxVariant cell;
    // The file's own name, as the Backups list shows it, and its kind: the files of one
    // import come from the folder the user chose them in.
    cell << wxDataViewIconText("   " + ShownListName(path), icon);
    wxVector<wxVariant> row;
    row.push_back(cell);
    row.push_back(wxVariant(ImportedKind(path)));
    m_List->AppendItem(row);
    RefitListToRows(m_List, {CellFit::CutMiddle, CellFit::Whole});
    m_FileGauge->Pulse();
    ++m_Imported;
    m_OverallGauge->SetValue(static_cast<int>(m_Imported));
}

void ImportBackupsDialog::ShowFinished(bool started)
{
    m_Finished = true;
    const int full = static_cast<int>(std::max<std::size_t>(m_Count, 1));
    m_FileGauge->SetValue(full);
    m_OverallGauge->SetValue(full);
    if (started)
        m_CurrentFileText->SetLabel(m_Imported == m_Count
                                        ? wxString(_("All backups imported successfully!"))
                                        : wxString::Format(_("%d of %d backups imported."), static_cast<int>(m_Imported),
                                                           static_cast<int>(m_Count)));
    ShowPercent();
    // Once done the file bar says nothing the overall one does not: the status line stands
    // alone over the one bar left, which needs no label of its own.
    m_FileGauge->Hide();
    m_OverallText->Hide();
    m_PercentText->InvalidateBestSize();  // measured again in its font, not at the size it had while made
    m_PercentText->SetMinSize(m_PercentText->GetBestSize());
    Layout();
    m_CloseButton->Enable();
    HB_LOG_DEBUG("Usage: Importing Backups - Successfully Imported Backups");
}

void ImportBackupsDialog::OnClose(wxCommandEvent& event)
{
    if (m_Finished)
        EndModal(wxID_OK);
}

void ImportBackupsDialog::OnCloseWindow(wxCloseEvent& event)
{
    if (!m_Finished && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void ImportBackupsDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && !m_Finished)
        return;  // the import runs on: the window stays until it has finished
    event.Skip();
}

void ImportChosenBackups(wxWindow* parent, const Job& job, const std::vector<wxString>& paths)
{
    if (paths.empty()) {
        Logger::Get().AddNotification(NotificationType::Error, _("Import Error: No backup(s) found in selected folder."));
        return;
    }
    wxString destination = job.GetBackupFolder();
    if (destination.EndsWith("/"))
        destination.RemoveLast();
    ImportBackupsDialog dialog(parent, paths, destination, job);
    dialog.ShowModal();
}

void ImportBackupsForJob(wxWindow* parent, const Job& job)
{
    const wxString folder = job.GetBackupLocation().empty() ? wxString() : job.GetBackupFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(ToFsPath(folder), error)) {
        Logger::Get().AddNotification(NotificationType::Error,
                                      _("Import Error: The selected job doesn't have a destination."));
        return;
    }
    wxFileDialog chooser(nullptr, _("Select the backups you would like to import:"), ChooserFolder(), wxString(),
                         "Harbell Backup files (*.zip;*.aes)|*.zip;*.aes",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (chooser.ShowModal() == wxID_CANCEL)
        return;
    wxArrayString chosen;
    chooser.GetPaths(chosen);
    ImportChosenBackups(parent, job, std::vector<wxString>(chosen.begin(), chosen.end()));
}
