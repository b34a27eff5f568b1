#include "bench/driver/BenchSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wx/intl.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupOperation.h"
#include "core/common/FileUtils.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/crypto/StoredBackupCrypt.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTitle.h"
#include "core/remote/RemoteEngineServices.h"
#include "core/remote/ServicesManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/TestEngine.h"
#include "core/restore/TestRunLog.h"
#include "core/restore/TestRunWindows.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingsFileParser.h"
#include "platform/Clock.h"
#include "platform/NetworkStatus.h"

namespace fs = std::filesystem;

namespace {

using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

std::uint64_t SizeOf(const wxString& path)
{
    std::error_code ec;
    const fs::path fsPath = ToFsPath(path);
    if (fs::is_directory(fsPath, ec)) {
        std::uint64_t files = 0;
        return GetFolderSize(WithTrailingSeparator(path), files);
    }
    const std::int64_t size = GetFileSize(path);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

wxString Absolute(const wxString& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(ToFsPath(path), ec);
    return ec ? path : FromFsPath(absolute.lexically_normal());
}

// The run's own summary notification ("Job: "<title>" ..."), empty when there is none.
wxString SummaryNotification(const wxString& jobTitle)
{
    const auto notifications = Logger::Get().GetNotifications();
    const wxString prefix = "Job: \"" + jobTitle + "\"";
    for (auto it = notifications.rbegin(); it != notifications.rend(); ++it)
        if (it->Message.StartsWith(prefix))
            return it->Message;
    return wxString();
}

BenchReport Unavailable(const wxString& message)
{
    BenchReport report;
    report.status = 1;
    report.message = message;
    return report;
}

}  // namespace

void BenchSession::Uploads::OnNotice(NotificationType kind, const wxString& text)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Notices.push_back(text);
    }
    Default().OnNotice(kind, text);
}

void BenchSession::Uploads::OnProgress(const wxString& jobTitle, std::int64_t sent, std::int64_t total)
{
    Default().OnProgress(jobTitle, sent, total);
}

void BenchSession::Uploads::OnFinished(const UploadResult& result)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Finished.push_back(result);
    }
    Default().OnFinished(result);
}

std::vector<wxString> BenchSession::Uploads::Notices() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Notices;
}

std::vector<UploadResult> BenchSession::Uploads::Finished() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Finished;
}

bool BenchSession::PrepareDataFolder(const wxString& data, wxString& error)
{
    const fs::path root = ToFsPath(Absolute(data));
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"TMPDIR", "tmp"}};
    for (const auto& [variable, name] : folders) {
        std::error_code ec;
        const fs::path folder = root / name;
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) {
            error = wxString::Format("The folder \"%s\" cannot be made.", FromFsPath(folder));
            return false;
        }
        ::setenv(variable, folder.c_str(), 1);
    }
    return true;
}

namespace {

MailerOptions DriverMailer(const BenchOptions& options)
{
    MailerOptions mailer;
    mailer.caFile = options.smtpCa;
    return mailer;
}

// Every network counts as up: the driver's mail goes to a server on this machine.
class AssumedOnline final : public NetworkStatus {
public:
    bool IsConnected() override { return true; }
};

// The log the run recorded last in the job's list, when its file exists.
wxString LastTaskLog(const wxString& list)
{
    const auto entries = RecentLogs::Load(list);
    if (!entries || entries->empty())
        return wxString();
    std::error_code ec;
    const wxString file = entries->back().File;
    return !file.empty() && fs::is_regular_file(ToFsPath(file), ec) ? file : wxString();
}

}  // namespace

BenchSession::BenchSession(const BenchOptions& options) : m_Options(options), m_Reports(DriverMailer(options))
{
    ConfigManager& settings = ConfigManager::Get();
    settings.ResetToDefaults();
    settings.SetSetting(SettingKey::SilentMode, true);
    settings.SetSetting(SettingKey::TempFolder, GetDefaultTempFolder());
    if (m_Options.password) {
        settings.SetSetting(SettingKey::EnableEncryption, true);
        settings.SetSetting(SettingKey::EncryptedBackupPassword, *m_Options.password);
    }
    if (m_Options.mail) {
        settings.SetSetting(SettingKey::SendEmailForSuccessfulJobs, true);
        settings.SetSetting(SettingKey::SendEmailForFailedJobs, true);
        settings.SetSetting(SettingKey::AttachDetailedReportLogToEmail, true);
    }
    if (m_Options.online) {
        static AssumedOnline online;
        Service<NetworkStatus>::Slot().store(&online);
    }
    TaskReports::Install(&m_Reports);
    InterfaceManager::Get().SetWindowFactory(&m_Windows);
    RunWindowSeam::Install(&m_RunWindows);
    RestorePrompts::Install(&m_Prompts);
    RemoteEngineServices::Install();
    RunLog::Get().SetListener([this](RunKind kind, const wxString&, const wxString& text, bool show) {
        // A restore tells some failures in its task log only (a chain's missing parent).
        if (!show && kind != RunKind::Restore)
            return;
        std::lock_guard<std::mutex> guard(m_LinesLock);
        std::deque<wxString>& lines = kind == RunKind::Backup ? m_BackupLines : m_RestoreLines;
        lines.push_back(text);
        if (lines.size() > kKeptLines)
            lines.pop_front();
    });
}

void BenchSession::RunWindows::ShowWhenStarted(const std::shared_ptr<Run>& run)
{
    if (run && run->Kind() == RunKind::Test)
        TestRunWindows::ShowWhenStarted(run);
    else
        RunLogWindows::ShowWhenStarted(run);
}

BenchSession::~BenchSession()
{
    RunLog::Get().SetListener({});
    EngineServices::Install(nullptr);
    RestorePrompts::Install(nullptr);
    RunWindowSeam::Install(nullptr);
    InterfaceManager::Get().SetWindowFactory(nullptr);
    TaskReports::Install(nullptr);
    if (m_Options.online)
        Service<NetworkStatus>::Slot().store(nullptr);
}

std::optional<Job> BenchSession::FindJob(bool create, wxString& error)
{
    const wxString& title = m_Options.job;
    if (!IsValidJobTitle(title)) {
        error = wxString::Format("The job title \"%s\" cannot be used: %s", title,
                                 JobTitleProblemText(CheckJobTitle(title)));
        return std::nullopt;
    }
    JobManager& jobs = JobManager::Get();
    const wxString file = SettingsFileParser::GetJobFilePath(title);
    std::error_code ec;
    if (!jobs.HasJob(title) && fs::is_regular_file(ToFsPath(file), ec))
        SettingsFileParser::LoadJobFromFile(file);

    if (!jobs.HasJob(title)) {
        Job job;
        job.Title = title;
        job.FileComparisonMode = 0;
        job.JobDataType = 4;
        job.Status = JobStatus::Manual;
        if (create) {
            if (m_Options.source.empty() || m_Options.dest.empty()) {
                error = "A new job needs --source and --dest.";
                return std::nullopt;
            }
            const wxString source = Absolute(m_Options.source);
            const bool folder = fs::is_directory(ToFsPath(source), ec);
            job.AddSource(folder ? SourceKind::Folder : SourceKind::File,
                          folder ? WithTrailingSeparator(source) : source);
            job.BackupLocation = WithTrailingSeparator(Absolute(m_Options.dest));
            job.ArchiveCompressionLevel = m_Options.level.value_or(5);
            if (!SettingsFileParser::SaveJob(job)) {
                error = wxString::Format("The job file \"%s\" cannot be written.", file);
                return std::nullopt;
            }
        }
        jobs.AddToJobsList(job);
    }

    // The job's backups, as the start-up loader would list them.
    Job loaded = jobs.GetJob(title);
    BackupEngine::Get().LoadBackupInfo(loaded);
    Job stored = jobs.GetJob(title);
    for (const auto& [created, entry] : loaded.Backups)
        jobs.SetBackupEntry(stored, created, entry.Path, entry.Type, entry.Size, entry.SyncStatus,
                            {entry.UploadedToDropbox, entry.UploadedToPCloud, entry.UploadedToGoogleDrive,
                             entry.UploadedToOneDrive, entry.UploadedToFTP});
    return jobs.GetJob(title);
}

FTPAccount BenchSession::FtpAccount() const
{
    FTPAccount account;
    account.Enabled = true;
    account.RemoteAddress = m_Options.ftpHost;
    account.RemotePort = m_Options.ftpPort.value_or(0);
    account.RemoteUser = m_Options.ftpAnonymous ? wxString("anonymous") : m_Options.ftpUser;
    account.RemotePass = m_Options.ftpPassword;
    account.RemoteFolder = m_Options.ftpFolder;
    account.LogonType = m_Options.ftpAnonymous ? 0 : 1;
    return account;
}

wxString BenchSession::FailureMessage(RunKind kind, const wxString& summary) const
{
    // The last line the run showed (a restore: wrote) before its operation ended names what
    // went wrong.
    const wxString endLines[] = {wxGetTranslation("Saving log."), wxGetTranslation("Log Saved."),
                                 wxGetTranslation("Performing post backup actions.")};
    std::lock_guard<std::mutex> guard(m_LinesLock);
    const std::deque<wxString>& lines = kind == RunKind::Backup ? m_BackupLines : m_RestoreLines;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        bool end = false;
        for (const wxString& text : endLines)
            end = end || *it == text;
        end = end || *it == summary;
        if (!end)
            return *it;
    }
    return wxString();
}

BenchReport BenchSession::Finish(RunKind kind, BenchReport report, std::optional<OperationStatus> status)
{
    report.status = status ? static_cast<int>(*status) : 1;
    report.taskLog = LastTaskLog(RecentLogs::GetBackupsFilePath(m_Options.job));
    const wxString summary = SummaryNotification(m_Options.job);
    if (report.status == 0) {
        report.message = summary;
    } else {
        const wxString reason = FailureMessage(kind, summary);
        report.message = summary.empty() ? reason : (reason.empty() ? summary : summary + " " + reason);
        if (report.message.empty())
            report.message = "The run ended without a completion status.";
    }
    return report;
}

BenchReport BenchSession::Backup()
{
    const wxString& kind = m_Options.kind;
    if (kind != "full" && kind != "differential" && kind != "incremental" && kind != "mirror")
        return Unavailable("--kind must be full, differential, incremental or mirror.");

    wxString error;
    std::optional<Job> job = FindJob(true, error);
    if (!job)
        return Unavailable(error);
    if (m_Options.level)
        job->ArchiveCompressionLevel = *m_Options.level;
    if (HasFtpAccount())
        job->FTP = FtpAccount();
    job->EncryptBackups = m_Options.password.has_value();
    if (m_Options.onlyChanges) {
        // The mirror options come from the job's first active mirror schedule.
        BackupSchedule schedule;
        schedule.ScheduleType = 3;
        schedule.Enabled = true;
        schedule.OneTimeBackupOption = true;
        schedule.MirrorOnlyChanges = true;
        job->BackupSchedules.insert(job->BackupSchedules.begin(), schedule);
    }
    BackupEngine& engine = BackupEngine::Get();
    const SteadyClock::time_point start = SteadyClock::now();
    // Without a parent backup the entry points make a full backup instead, as in the program.
    std::shared_future<BackupOutcome> result;
    const auto run = WithWindows(std::make_shared<Run>(RunKind::Backup, job->Title));
    if (kind == "full")
        result = engine.CreateFullBackup(*job, run);
    else if (kind == "differential")
        result = engine.CreateDifferentialBackup(*job, run);
    else if (kind == "incremental")
        result = engine.CreateIncrementalBackup(*job, run);
    else
        result = engine.CreateMirrorBackup(*job, run);
    const BackupOutcome outcome = result.get();
    engine.GetThreadFactory().WaitForAll();
    BackupOperation::WaitForLogThreads();
    const double backupSeconds = SecondsSince(start);
    ServicesManager::Get().GetThreadFactory().WaitForAll();
    for (const wxString& text : m_Uploads.Notices())
        std::fprintf(stderr, "%s\n", text.utf8_string().c_str());

    BenchReport report;
    report.seconds = backupSeconds;
    // A backup that completed with warnings made and recorded its archive: status 0.
    report.status = static_cast<int>(outcome.status);
    report.warnings = outcome.warnings;
    report.message = outcome.message;
    report.archive = outcome.archive;
    if (report.status == 0 && report.archive.empty()) {
        report.status = 1;
        report.message = "The backup ended without recording an archive. " + report.message;
    }
    if (report.message.empty())
        report.message = "The run ended without a completion status.";
    if (m_Options.inputSize)
        for (const SourceEntry& source : job->BackupSources)
            report.bytesIn += SizeOf(source.Path);
    if (!report.archive.empty()) {
        report.bytesOut = SizeOf(report.archive);
        if (HasFtpAccount()) {
            report.uploadedToFtp = false;
            Job after = *job;
            engine.LoadBackupInfo(after);
            for (const auto& [created, entry] : after.Backups)
                if (entry.Path == report.archive)
                    report.uploadedToFtp = entry.UploadedToFTP;
        }
    }
    const wxString taskLog = run->TaskLogPath();
    std::error_code ec;
    if (!taskLog.empty() && fs::is_regular_file(ToFsPath(taskLog), ec))
        report.taskLog = taskLog;
    return report;
}

BenchReport BenchSession::Restore()
{
    if (m_Options.archive.empty() || m_Options.target.empty())
        return Unavailable("restore needs --archive and --target.");
    wxString error;
    const std::optional<Job> job = FindJob(false, error);
    if (!job)
        return Unavailable(error);

    const wxString archive = Absolute(m_Options.archive);
    const wxString target = Absolute(m_Options.target);
    wxString type;
    for (const auto& [created, entry] : job->Backups)
        if (entry.Path == archive)
            type = entry.Type;
    if (type.empty() && !StoredBackupCrypt::IsEncryptedBackup(archive))
        type = BackupEngine::BackupTypeFromBackup(archive);
    // Headless answers: restore into <target>/<job title>, replacing what a run left there.
    m_Prompts.SetScript({target, true, false});

    RestoreEngine& engine = RestoreEngine::Get();
    const SteadyClock::time_point start = SteadyClock::now();
    std::shared_future<RestoreResult> restored;
    if (type == "Differential")
        restored = engine.RestoreDifferentialBackup(*job, archive);
    else if (type == "Incremental")
        restored = engine.RestoreIncrementalBackup(*job, archive);
    else
        restored = engine.RestoreFullBackup(*job, archive);
    const RestoreResult result = restored.get();
    engine.GetThreadFactory().WaitForAll();
    BackupOperation::WaitForLogThreads();

    BenchReport report;
    report.seconds = SecondsSince(start);
    report.archive = archive;
    report.bytesIn = SizeOf(archive);
    report = Finish(RunKind::Restore, report, result.status);
    if (report.status == 0 && m_Options.outputSize)
        report.bytesOut = SizeOf(WithTrailingSeparator(target) + job->Title);
    return report;
}

BenchReport BenchSession::Test()
{
    if (m_Options.archive.empty())
        return Unavailable("test needs --archive.");
    wxString error;
    const std::optional<Job> job = FindJob(false, error);
    if (!job)
        return Unavailable(error);

    BenchReport report;
    report.archive = Absolute(m_Options.archive);
    report.bytesIn = SizeOf(report.archive);
    wxString type;
    for (const auto& [created, entry] : job->Backups)
        if (entry.Path == report.archive)
            type = entry.Type;
    if (type.empty() && !StoredBackupCrypt::IsEncryptedBackup(report.archive))
        type = BackupEngine::BackupTypeFromBackup(report.archive);

    TestEngine& engine = TestEngine::Get();
    const SteadyClock::time_point start = SteadyClock::now();
    const std::shared_ptr<Run> run = TestEngine::MakeRun(*job);
    const std::optional<BackupTestResult> result = engine.RunTest(type, *job, report.archive, run);
    engine.GetThreadFactory().WaitForAll();
    BackupOperation::WaitForLogThreads();
    report.seconds = SecondsSince(start);
    if (!result) {
        report.status = 1;
        report.message = wxString::Format("The backup type of \"%s\" cannot be read.", report.archive);
        return report;
    }
    report.status = static_cast<int>(result->status);
    report.taskLog = LastTaskLog(RecentLogs::GetTestsFilePath(job->Title));
    // The test's closing line when it passed; the lines that failed it otherwise. Only
    // those lines' texts are read.
    const TestRunLog::Lists lists = TestRunLog::Get().Copy(*run);
    int failures = 0;
    for (std::size_t i = 0; i < lists.Lines.size(); ++i) {
        const TestLineKind kind = lists.Lines.KindAt(i);
        if (report.status == 0 && kind == TestLineKind::Header)
            report.message = lists.Lines[i].Text;
        if (report.status != 0 && kind == TestLineKind::Bad && ++failures <= 5)
            report.message += (report.message.empty() ? "" : " ") + lists.Lines[i].Text;
    }
    if (failures > 5)
        report.message += wxString::Format(" (%d more failed checks)", failures - 5);
    return report;
}

BenchReport BenchSession::Upload()
{
    Job job;
    job.Title = m_Options.job;
    job.FTP = FtpAccount();
    BenchReport report;
    report.archive = Absolute(m_Options.positional.at(0));
    report.bytesIn = SizeOf(report.archive);
    const SteadyClock::time_point start = SteadyClock::now();
    const auto upload =
        std::make_shared<UploadRun>("FTP", std::make_shared<Run>(RunKind::Upload, job.Title), report.archive);
    ServicesManager::Get().FtpUploadThread(job, report.archive, upload);
    report.seconds = SecondsSince(start);
    for (const wxString& text : m_Uploads.Notices())
        std::fprintf(stderr, "%s\n", text.utf8_string().c_str());
    const std::vector<UploadResult> ended = m_Uploads.Finished();
    if (ended.empty()) {
        report.status = 1;
        report.message = "The upload did not start.";
    } else {
        report.status = static_cast<int>(ended.back().status);
        report.message = ended.back().message;
    }
    if (report.status == 0)
        report.bytesOut = report.bytesIn;
    return report;
}
