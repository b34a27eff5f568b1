#pragma once

#include "core/jobs/Job.h"
#include "interface/windows/ImportBackupsDialogBase.h"

// Imports the chosen archives into the job's backup folder on a worker thread as soon as
// it is built, and lists each archive imported. The worker works on copies and reaches the
// window only through the GUI thread, where a closed window is simply no longer served; the
// window cannot be closed until the worker has finished. GUI thread only.
class ImportBackupsDialog final : public ImportBackupsDialogBase {
public:
    ImportBackupsDialog(wxWindow* parent, const std::vector<wxString>& paths, const wxString& destination,
                        const Job& job);
    ~ImportBackupsDialog() override;

    bool IsFinished() const { return m_Finished; }
    std::size_t GetImportedCount() const { return m_Imported; }

protected:
    void OnClose(wxCommandEvent& event) override;

private:
    struct Link;  // the worker's way back to the window; cut when the window goes
    void ShowStarted(const wxString& path);
    void ShowImported(const wxString& path);
    void ShowFinished(bool started);
    void ShowPercent();
    void OnCloseWindow(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    std::shared_ptr<Link> m_Link;
    std::size_t m_Count = 0;
    std::size_t m_Imported = 0;
    bool m_Finished = false;
};

// The import command for a job: checks its destination, asks for the archives (".zip" and
// ".aes"), then runs the import window modally. `paths` given: no file dialog is shown.
void ImportBackupsForJob(wxWindow* parent, const Job& job);
void ImportChosenBackups(wxWindow* parent, const Job& job, const std::vector<wxString>& paths);
