#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

#include "core/app/CommandLine.h"

class Job;
class StartupWindow;
class wxLocale;

// The window-free steps of the main program's start-up and shut-down, in the order the
// program calls them (GUI thread, before the event loop):
//
//   before the main window:   AcquireSingleInstance, InstallCrashReporter, IsFirstRun,
//                             ReportDamagedFiles, LoadSettings, StartTempFolderCleanup,
//                             HandleFirstLaunchMarker,
//                             LoadUiLanguage, EnsureWorkFolders (only without a marker)
//   the main window is created and shown by the program
//   after it:                 InstallEngineServices, LoadSavedPassword, LoadJobs,
//                             OfferJobWizard (window), StartCommandServer,
//                             StartBackupCatalogueLoader, RunCommandLineVerb,
//                             StartTestRecordLoader, StartPowerEvents,
//                             StartVolumeEvents, StartUpdateChecks
//   at exit:                  Shutdown
//
// RunBeforeMainWindow and RunAfterMainWindow run those lists in that order.
namespace AppStartup {

// Program identity.
constexpr char kAppName[] = "Harbell3";  // the toolkit's application name; names the data folder
constexpr char kProductName[] = "Harbell";
constexpr char kVersion[] = "3.4.2";
constexpr long kBuildNumber = 41730;

// A job the start-up verbs may act on: comparison mode and data type chosen, a next
// activity, a title.
bool IsUsableJob(const Job& job);

// Paths are taken from the program folder, never the working folder.
wxString FirstLaunchMarkerPath();  // <program folder>launch.hbl
// Whether the marker is there and counts: a marker the user cannot delete (a program folder
// not writable by the user) counts only on a first run.
bool FirstLaunchMarkerCounts(bool firstRun);
wxString LocalesFolder();          // GetCatalogueFolder() without its trailing separator
wxString CrashReportFolder();      // <data folder>harbellcrashes/
std::string InstanceLockPath();    // $XDG_RUNTIME_DIR/Harbell3.lock, else <data folder>Harbell3.lock

// False when another main program of this user runs: the command line's verb, when the
// command server takes it, has then been handed to that program, and this one must end.
// True when this process now holds the user's instance lock (kept until exit).
bool AcquireSingleInstance(const CommandLine& commandLine);

// Installs the crash reporter (reports into CrashReportFolder()); false ends start-up.
bool InstallCrashReporter();
void UninstallCrashReporter();

bool IsFirstRun();  // no "Settings/" in the data folder
// From here on each file of the program's own that is set aside as damaged (settings, job
// and account files, SetDamagedFileAside) becomes an error notification naming both paths.
void ReportDamagedFiles();
void LoadSettings();
void StartTempFolderCleanup();  // on a worker thread; a thread that cannot start is logged

struct MarkerOutcome {
    bool MarkerPresent = false;
    bool FirstRun = false;
    bool OfferWizard() const { return MarkerPresent && FirstRun; }
};
// The first-launch marker: on a first run with the marker, the defaults are written with
// usage statistics off, the first-run dialog shown and the marker deleted (a failed
// deletion is silent); statistics start only when the dialog left them switched on.
MarkerOutcome HandleFirstLaunchMarker(bool firstRun, StartupWindow& window);

// Sets `locale` to the UILanguage setting, adds LocalesFolder() as a catalogue prefix and
// the language's catalogue; a missing catalogue of a translated language shows its
// message. False when the stored language is not known.
bool LoadUiLanguage(wxLocale& locale, StartupWindow& window);

// With EnableEncryption on, loads the saved backup password. When that fails the error
// notification asks for the password again, EnableEncryption is switched off (entering the
// password switches it back on) and false is returned.
bool LoadSavedPassword();

void LoadJobs();               // every file below the jobs folder
void InstallEngineServices();  // the backup and test engines behind EngineServices; the task reports
// False when the server could not start: an error notification says why (start-up goes on).
bool StartCommandServer();
void StartBackupCatalogueLoader();
void StartTestRecordLoader();
// The verbs of the command line (see the table in AppStartup.cpp); an empty or unknown
// verb does nothing.
void RunCommandLineVerb(const CommandLine& commandLine, StartupWindow& window);
// Follows resume-from-sleep events: timers restarted and the "on resume" jobs started on
// the GUI thread. False when the events cannot be followed (start-up goes on).
bool StartPowerEvents();
// Follows storage volumes being mounted: the jobs registered for the arrived volume back
// up onto it, and open device windows list it (HandleVolumeArrival). False when arrivals
// cannot be followed.
bool StartVolumeEvents();
// The update and translations checks (on their workers) when their settings ask for them
// and the computer is online; without an update server address they do nothing.
void StartUpdateChecks();
// What a resume does (GUI thread): every timer-driven job's timer re-armed, then a full
// backup of every job with RunOnPowerResumed set, in list order.
void HandlePowerResume();

// Steps 2-12 of start-up. Returns the marker outcome for the wizard offer.
MarkerOutcome RunBeforeMainWindow(StartupWindow& window, wxLocale& locale);
// Steps 14-22 after the main window was created.
void RunAfterMainWindow(const CommandLine& commandLine, const MarkerOutcome& marker, StartupWindow& window);

// The main window's destructor: power events and the command server stopped (joined).
void Shutdown();

}  // namespace AppStartup
