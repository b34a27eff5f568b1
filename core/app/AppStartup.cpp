#include "core/app/AppStartup.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <system_error>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "core/app/AnalyticsManager.h"
#include "core/app/CommandClient.h"
#include "core/app/CommandDispatch.h"
#include "core/app/FactoryUploadWindows.h"
#include "core/app/ProgramRunWindows.h"
#include "core/app/Server.h"
#include "core/app/StartupWindow.h"
#include "core/app/UpdateChecker.h"
#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/Logger.h"
#include "core/jobs/DeviceArrival.h"
#include "core/jobs/EngineServices.h"
#include "core/jobs/JobManager.h"
#include "core/reports/PdfMailReports.h"
#include "core/restore/SnapshotEngine.h"
#include "core/restore/TestEngine.h"
#include "core/remote/RemoteEngineServices.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/DamagedFiles.h"
#include "core/settings/SettingsFileParser.h"
#include "core/settings/SettingsStartup.h"
#include "platform/NetworkStatus.h"
#include "platform/CrashReporter.h"
#include "platform/InstanceLock.h"
#include "platform/PowerEvents.h"
#include "platform/VolumeEvents.h"
#include "platform/ProgramFolder.h"

namespace AppStartup {

namespace {

struct LanguageRow {
    long language;
    const char* catalogue;
    const char* failure;  // nullptr: no message
};
const LanguageRow kLanguageRows[] = {
    {59, "en_U", nullptr},
    {88, "de_DE", "Harbell can't load the following language: German (DE)."},
    {79, "fr_FR", "Harbell can't load the following language: French (FR)."},
    {109, "it_IT", "Harbell can't load the following language: Italian (IT)."},
    {159, "ru_RU", "Harbell can't load the following language: Russian (RU)."},
};

// The verbs that start a backup of the titled job.
void StartTitledBackup(const CommandLine& commandLine, StartupWindow& window,
                       void (EngineServices::*start)(const Job&, std::shared_ptr<Run>))
{
    window.HideMainWindow();
    wxString title = commandLine.Argument;
    if (title.StartsWith(" "))
        title.erase(0, 1);
    const Job job = JobManager::Get().GetJob(title);
    if (IsUsableJob(job))
        (EngineServices::Get().*start)(job, MakeBackupRun(job));
}

}  // namespace

bool IsUsableJob(const Job& job)
{
    return job.FileComparisonMode != 3 && job.JobDataType != 5 && job.GetNextActivityType() != ActivityType::None &&
           !job.Title.empty();
}

wxString FirstLaunchMarkerPath()
{
    return FromFsBytes(GetProgramFolder()) + "launch.hbl";
}

bool FirstLaunchMarkerCounts(bool firstRun)
{
    if (!wxFileExists(FirstLaunchMarkerPath()))
        return false;
    // An installed program's folder is read-only to its users: its marker can never be
    // deleted, so it stands for this user's first start only.
    return firstRun || ::access(GetProgramFolder().c_str(), W_OK) == 0;
}

wxString LocalesFolder()
{
    wxString folder = FromFsBytes(GetCatalogueFolder());
    folder.RemoveLast();
    return folder;
}

wxString CrashReportFolder()
{
    return GetDataFolder() + "harbellcrashes/";
}

std::string InstanceLockPath()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && wxDirExists(runtime))
        return std::string(runtime) + "/Harbell3.lock";
    const wxString data = GetDataFolder();
    wxFileName::Mkdir(data, 0700, wxPATH_MKDIR_FULL);
    return ToFsBytes(data) + "Harbell3.lock";
}

bool AcquireSingleInstance(const CommandLine& commandLine)
{
    if (InstanceLock::Get().TryAcquire(InstanceLockPath()))
        return true;
    // Another main program of this user runs: hand it what the command server takes.
    const wxString text = commandLine.Verb + " " + commandLine.Argument;
    if (ParseCommandText(text).Target != CommandTarget::None) {
        // A cut text could name another item: a command too long for one record is dropped.
        const CommandDelivery delivery =
            CommandRecord::Fits(text) ? CommandClient::Deliver(CommandClient::MakeRecord(commandLine.Verb,
                                                                                         commandLine.Argument))
                                      : CommandDelivery::TooLong;
        if (delivery != CommandDelivery::Delivered)
            CommandClient::TellNotDelivered(text, delivery);
    }
    return false;
}

bool InstallCrashReporter()
{
    CrashReportOptions options;
    options.folder = ToFsBytes(CrashReportFolder());
    options.appName = kProductName;
    options.version = kVersion;
    return CrashReporter::Get().Install(options);
}

void UninstallCrashReporter()
{
    CrashReporter::Get().Uninstall();
}

bool IsFirstRun()
{
    // Looked for, not made: GetSettingsFolder() creates the folder it names.
    return !wxDirExists(GetDataFolder() + "Settings");
}

void ReportDamagedFiles()
{
    SetDamagedFileReceiver([](const DamagedFile& file) {
        Logger::Get().AddNotification(
            NotificationType::Error,
            wxString::Format(wxGetTranslation("The file \"%s\" is damaged and was set aside as \"%s\". %s"), file.Path,
                             file.SetAsideAs, file.Reason));
    });
}

void LoadSettings()
{
    SettingsFileParser::LoadSettings(wxString());
}

void StartTempFolderCleanup()
{
    try {
        ConfigManager::Get().StartTempFolderCleanup();
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("The temporary folder clean-up cannot start: %s", error.what()));
    }
}

MarkerOutcome HandleFirstLaunchMarker(bool firstRun, StartupWindow& window)
{
    MarkerOutcome outcome;
    outcome.FirstRun = firstRun;
    const wxString marker = FirstLaunchMarkerPath();
    outcome.MarkerPresent = FirstLaunchMarkerCounts(firstRun);
    if (outcome.MarkerPresent && firstRun) {
        ConfigManager::Get().ResetToDefaults();
        // Usage statistics stay off unless the first-run window is finished with its box
        // ticked; closing the window leaves them off.
        ConfigManager::Get().SetSetting(SettingKey::EnableAnalytics, false);
        window.ShowFirstRunDialog();
        {
            wxLogNull quiet;  // the program folder may be read-only: the marker then stays
            wxRemoveFile(marker);
        }
        if (ConfigManager::Get().GetBoolSetting(SettingKey::EnableAnalytics, false) && AnalyticsManager::Get().Start())
            AnalyticsManager::Get().SendEvent("First Time Launch", "Usage");
    }
    return outcome;
}

bool LoadUiLanguage(wxLocale& locale, StartupWindow& window)
{
    const long language = ConfigManager::Get().GetLongSetting(SettingKey::UILanguage, 59);
    const wxString localeName = UILanguageToLocaleName(language);
    const wxLanguageInfo* info = localeName.empty() ? nullptr : wxLocale::FindLanguageInfo(localeName);
    if (!info)
        return false;
    {
        wxLogNull quiet;  // a system without that locale installed still gets the catalogue
        locale.Init(info->Language, wxLOCALE_LOAD_DEFAULT);
    }
    // Dates, month names and the toolkit's own buttons follow the language; numbers keep
    // the C form, since sizes and numbers are written into logs and files ("1.50 KB").
    std::setlocale(LC_NUMERIC, "C");
    // Catalogues the translations check downloaded come first, then the shipped ones.
    wxLocale::AddCatalogLookupPathPrefix(GetDataFolder() + "locales");
    wxLocale::AddCatalogLookupPathPrefix(LocalesFolder());
    for (const LanguageRow& row : kLanguageRows) {
        if (row.language != language)
            continue;
        bool added;
        {
            wxLogNull quiet;
            added = locale.AddCatalog(row.catalogue);
        }
        if (!added && row.failure)
            window.ShowLanguageMessage(row.failure);
    }
    return true;
}

bool LoadSavedPassword()
{
    if (RestoreSavedBackupPassword())
        return true;
    // Backups made from here on are not encrypted; the notice asks the user to enter the
    // password again, which switches encryption back on.
    Logger::Get().AddNotification(NotificationType::Error, wxGetTranslation(kSavedPasswordFailedNotice));
    ConfigManager::Get().SetSetting(SettingKey::EnableEncryption, false);
    return false;
}

void LoadJobs()
{
    JobManager::Get().LoadJobFiles();
}

void InstallEngineServices()
{
    RemoteEngineServices::Install();
    FactoryUploadWindows::Install();
    ProgramRunWindows::Install();
    InstallProgramTaskReports();
}

bool StartCommandServer()
{
    if (Server::Instance())
        return true;
    Logger::Get().AddNotification(
        NotificationType::Error,
        wxString::Format(wxGetTranslation("Harbell cannot take commands from the file manager's menu while it runs. %s"),
                         Server::StartError()));
    return false;
}

void StartBackupCatalogueLoader()
{
    BackupEngine::Get().LoadBackupsAsync();
}

void StartTestRecordLoader()
{
    TestEngine::Get().LoadBackupTestsAsync();
}

namespace {

// As the command server's "/import": a bundle can carry commands that run with the next
// backup, so only the user's own regular file, opened once and checked, is read.
void ImportFromCommandLine(const wxString& path)
{
    UniqueFd file = OpenImportableFile(path);
    if (!file.Valid()) {
        JobPrompts::Get().ShowMessage(
            MessageKind::Error, wxGetTranslation("Job import failed."),
            wxString::Format(wxGetTranslation("The file \"%s\" was not imported: it could not be opened, or it is "
                                              "not a regular file of yours (a symbolic link, a folder, a device or "
                                              "another user's file)."),
                             path));
        return;
    }
    JobManager::Get().BeginImport({path, std::make_shared<const UniqueFd>(std::move(file))});
}

}  // namespace

void RunCommandLineVerb(const CommandLine& commandLine, StartupWindow& window)
{
    const wxString& verb = commandLine.Verb;
    const wxString& argument = commandLine.Argument;
    if (verb == "/onboot") {
        window.HideMainWindow();
        for (const Job& job : JobManager::Get().GetJobs())
            if (job.RunOnSystemStartup)
                EngineServices::Get().CreateFullBackup(job, MakeBackupRun(job));
    } else if (verb == "/minimize") {
        window.HideMainWindow();
    } else if (verb == "/viewsnapshots") {
        SnapshotEngine::Get().ViewSnapshots(argument, &SnapshotEngine::MakeRun);
    } else if (verb == "/createbackupjob") {
        BackupEngine::Get().CreateJobFromPath(argument);
    } else if (verb == "/showavailablebackups") {
        BackupEngine::Get().ShowAvailableBackups(argument);
    } else if (verb == "/import") {
        ImportFromCommandLine(argument);
    } else if (verb == "/createfull") {
        StartTitledBackup(commandLine, window, &EngineServices::CreateFullBackup);
    } else if (verb == "/createincremental") {
        StartTitledBackup(commandLine, window, &EngineServices::CreateIncrementalBackup);
    } else if (verb == "/createdifferential") {
        StartTitledBackup(commandLine, window, &EngineServices::CreateDifferentialBackup);
    }
}

void HandlePowerResume()
{
    JobManager& jobs = JobManager::Get();
    jobs.RestartTimers();
    for (const Job& job : jobs.GetJobs())
        if (job.RunOnPowerResumed)
            EngineServices::Get().CreateFullBackup(job, MakeBackupRun(job));
}

bool StartPowerEvents()
{
    return PowerEvents::Get().Start([] { GuiDispatcher::Get().Post([] { HandlePowerResume(); }); });
}

bool StartVolumeEvents()
{
    // Arrivals come on the GUI thread, from the toolkit's loop.
    return VolumeEvents::Get().Start(&HandleVolumeArrival);
}

MarkerOutcome RunBeforeMainWindow(StartupWindow& window, wxLocale& locale)
{
    const bool firstRun = IsFirstRun();
    if (wxTheApp)
        wxTheApp->SetAppName(kAppName);
    ReportDamagedFiles();
    LoadSettings();
    const bool markerPresent = FirstLaunchMarkerCounts(firstRun);
    // On the first run the first-run window asks first: statistics start after its answer.
    const bool askFirst = firstRun && markerPresent;
    if (!askFirst && ConfigManager::Get().GetBoolSetting(SettingKey::EnableAnalytics, true))
        AnalyticsManager::Get().Start();
    StartTempFolderCleanup();
    if (markerPresent && !askFirst)
        AnalyticsManager::Get().SendEvent("First Time Launch", "Usage");
    const MarkerOutcome marker = HandleFirstLaunchMarker(firstRun, window);
    LoadUiLanguage(locale, window);
    if (!marker.MarkerPresent)
        EnsureWorkFolders();
    AnalyticsManager::Get().SendEvent("Application Launch", "Initialization");
    return marker;
}

void StartUpdateChecks()
{
    const ConfigManager& config = ConfigManager::Get();
    const bool updates = config.GetBoolSetting(SettingKey::RunUpdateCheckAtStart, true);
    const bool translations = config.GetBoolSetting(SettingKey::AutomaticallyUpdateTranslations, true);
    if ((!updates && !translations) || !NetworkStatus::Get().IsConnected())
        return;
    UpdateChecker checker;
    if (updates)
        checker.CheckForUpdates();
    if (translations)
        checker.CheckForTranslationUpdates();
}

void RunAfterMainWindow(const CommandLine& commandLine, const MarkerOutcome& marker, StartupWindow& window)
{
    // The engines first: a job timer that fires from here on runs its activity.
    InstallEngineServices();
    LoadSavedPassword();
    LoadJobs();
    if (marker.OfferWizard())
        window.OfferJobWizard();
    StartCommandServer();
    StartBackupCatalogueLoader();
    RunCommandLineVerb(commandLine, window);
    StartTestRecordLoader();
    StartPowerEvents();
    StartVolumeEvents();
    StartUpdateChecks();
}

void Shutdown()
{
    VolumeEvents::Get().Stop();
    PowerEvents::Get().Stop();
    Server::Stop();
}

}  // namespace AppStartup
