#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "bench/driver/BenchReport.h"
#include "bench/driver/ConsoleWindows.h"
#include "core/backup/RunLog.h"
#include "core/backup/RunLogWindows.h"
#include "core/jobs/Job.h"
#include "core/jobs/Operation.h"
#include "core/remote/UploadObserver.h"
#include "core/reports/PdfMailReports.h"
#include "core/restore/ScriptedRestorePrompts.h"

// What the command line asked for.
struct BenchOptions {
    wxString command;  // backup, restore, test, encrypt, decrypt
    wxString data;
    wxString job;
    wxString source;
    wxString dest;
    wxString kind;  // full, differential, incremental, mirror
    wxString archive;
    wxString target;
    std::optional<wxString> password;
    std::optional<int> level;
    bool onlyChanges = false;  // mirror: update the "Only Changes" folder in place
    bool inputSize = true;     // backup: walk the sources again for "bytes_in" (0 without)
    bool outputSize = true;    // restore: walk the restored tree for "bytes_out" (0 without)
    // The job's FTP account for this run (not stored in the job file): a backup is then
    // uploaded after it is made, and `upload` sends a file with it.
    wxString ftpHost;
    std::optional<int> ftpPort;
    wxString ftpUser;
    wxString ftpPassword;
    wxString ftpFolder;
    bool ftpAnonymous = false;
    bool mail = false;    // result mail for successful and failed runs, the task log attached
    bool online = false;  // mail even when the machine has no network besides loopback
    wxString smtpCa;      // certificate file the mail server is checked against
    std::vector<wxString> positional;
};

// One headless run of the real engine code inside a private data folder.
//
// PrepareDataFolder points the data, configuration, cache and temporary folders of the
// process at `data` before anything reads them. The session then stores settings in
// memory only (TempFolder inside `data`, silent mode, the password of --password, the mail
// settings of --mail), writes task logs and sends result mail through the program's own
// task reports (to the accounts of the data folder's "email.cfg"), shows
// progress through console windows, keeps the job of --job in the jobs folder (created on
// first use, so that successive backups form a chain) and runs one command to its end:
// the engine's workers and log threads are waited for before the report is made.
class BenchSession {
public:
    // False (with `error` set) when the folders cannot be made.
    static bool PrepareDataFolder(const wxString& data, wxString& error);

    explicit BenchSession(const BenchOptions& options);
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;
    ~BenchSession();

    BenchReport Backup();
    BenchReport Restore();
    BenchReport Test();
    BenchReport Upload();  // the FTP upload worker on one file (positional argument)

private:
    // Keeps the uploads' notices and ends for the report, passing every call on.
    class Uploads final : public UploadObserver {
    public:
        void OnNotice(NotificationType kind, const wxString& text) override;
        void OnProgress(const wxString& jobTitle, std::int64_t sent, std::int64_t total) override;
        void OnFinished(const UploadResult& result) override;
        std::vector<wxString> Notices() const;  // oldest first
        std::vector<UploadResult> Finished() const;

    private:
        mutable std::mutex m_Lock;
        std::vector<wxString> m_Notices;
        std::vector<UploadResult> m_Finished;
    };

    // The stored job, created (and its file written) when `create` and it is missing.
    std::optional<Job> FindJob(bool create, wxString& error);
    BenchReport Finish(RunKind kind, BenchReport report, std::optional<OperationStatus> status);
    wxString FailureMessage(RunKind kind, const wxString& summary) const;
    bool HasFtpAccount() const { return !m_Options.ftpHost.empty(); }
    FTPAccount FtpAccount() const;

    BenchOptions m_Options;
    PdfMailReports m_Reports;
    ConsoleWindowFactory m_Windows;
    // The runs' console windows: a test's test window, the others' run window.
    class RunWindows final : public RunLogWindows {
    public:
        void ShowWhenStarted(const std::shared_ptr<Run>& run) override;
    };
    RunWindows m_RunWindows;
    ScriptedRestorePrompts m_Prompts;
    Uploads m_Uploads;
    ScopedInstance<UploadObserver> m_UseUploads{m_Uploads};
    // The last lines shown (a restore's: written), in order: enough to find the one before
    // the run's closing lines, without a copy of every file's line.
    static constexpr std::size_t kKeptLines = 16;
    mutable std::mutex m_LinesLock;
    std::deque<wxString> m_BackupLines;
    std::deque<wxString> m_RestoreLines;
};
