#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/backup/SourceScanner.h"
#include "core/jobs/Operation.h"
#include "core/settings/SavedBackupPassword.h"

class BackupEngine;
class Job;
class Run;
class WorkFolder;
enum class ActivityType : std::int32_t;

// The steps the differential and incremental workers share, and the run's one end.
// Every step that ends the run returns false after ending it. One worker thread.
class ChangeBackupSteps {
public:
    // `run`: the backup run the steps serve, which their lines and gauge go to.
    ChangeBackupSteps(BackupEngine& engine, Job& job, Run& run);
    ~ChangeBackupSteps();

    using Body = void (*)(BackupEngine& engine, ChangeBackupSteps& run, Job& job);
    // A worker thread's whole run: `body` with the steps of this run. Whatever it throws
    // is logged as the `kind` ("Differential", "Incremental") backup having stopped and
    // ends the run failed, so nothing leaves the thread.
    static void RunWorker(BackupEngine& engine, Job& job, Run& run, const wxString& kind, Body body);

    // Ends the run (BackupEngine::FinishBackup); later calls do nothing.
    void Finish(OperationStatus status, int warnings = 0);
    bool Finished() const { return m_Finished; }

    void Headline(const wxString& text) const;
    void Detail(const wxString& text) const;
    // An error notification and the same text as a headline.
    void ErrorNotice(const wxString& text) const;
    // The job's row in the job list shows "Failed".
    void MarkFailed() const;

    // Reads the saved password once. An encrypting job without one ends failed.
    bool CheckPassword();
    // False, after ending the run as canceled, once the run was canceled.
    bool ContinueUnlessCanceled();
    // The job's scan roots; a single-folder job without its folder ends failed.
    bool GetRoots(std::vector<ScanRoot>& roots);
    // The job's backup folder must be there before anything is compared.
    bool CheckDestination();
    // An encrypted parent (".aes", case counting) is decrypted into a scratch folder of
    // this run; `working` becomes the plain copy. The parent itself is never changed.
    bool DecryptParent(const wxString& parent, const wxString& headline, wxString& working);

    // The change detection against the parent's tree: `previousFolder`, or with an
    // empty folder the plain archive `previousArchive` read in place. True when it
    // completed; otherwise the run has been ended (canceled, or failed with its reason
    // shown).
    bool DetectChanges(const wxString& previousFolder, const wxString& previousArchive,
                       const std::vector<ScanRoot>& roots, ActivityType activity, const wxDateTime& start,
                       const wxString& parent, int& warnings);

    // The saved password, for encrypted parents; empty when none is saved.
    const wxString& SavedPassword() const { return m_SavedPassword.Text(); }

private:
    BackupEngine& m_Engine;
    Job& m_Job;
    Run& m_Run;
    bool m_Finished = false;
    SavedBackupPassword m_SavedPassword;  // read once by CheckPassword, wiped with the steps
    std::vector<std::unique_ptr<WorkFolder>> m_Folders;
};
