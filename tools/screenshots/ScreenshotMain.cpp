// harbell-screenshots OUT_DIR: runs the program's real start-up on the data folder of
// the environment (XDG_DATA_HOME ...), then shows each page of the main window and saves
// it as OUT_DIR/main-<page>.png, then each page of the job editor as
// OUT_DIR/job-editor-<page>.png and of the schedule editor as
// OUT_DIR/schedule-editor-<page>.png (the When page also with each kind chosen), then the Jobs page with a job in each state, the
// job list's three context menus, the tray icon's menu, the notifications window and the
// small windows of a backup's life (power countdown, text entry, choosers, notes editor),
// and the Backups page with data, its menus and the date-range selector.
// Needs an X display.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listbook.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/RunLog.h"
#include "core/restore/TestRunLog.h"
#include "core/common/Utf8.h"
#include "core/foundation/InterfaceManager.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "core/restore/TestEngine.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/app/HarbellApp.h"
#include "interface/app/RunningActivity.h"
#include "interface/editors/JobDialog.h"
#include "interface/editors/SchedulesDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/ProgressDialog.h"
#include "interface/progress/TestDialog.h"
#include <wx/toplevel.h>
#include "core/foundation/Logger.h"
#include "interface/app/TaskBarIcon.h"
#include "interface/common/HarbTextEntryDialog.h"
#include "interface/editors/PowerActionDialog.h"
#include "interface/pages/TestsPage.h"
#include "interface/windows/BackupChoosers.h"
#include "interface/windows/ImportBackupsDialog.h"
#include "interface/windows/LogListDialog.h"
#include "interface/windows/NotificationsDialog.h"
#include "tools/screenshots/BackupsShots.h"
#include "tools/screenshots/EditorShots.h"
#include "tools/screenshots/PeripheryShots.h"
#include "tools/screenshots/WorkArea.h"
#include <wx/stc/stc.h>

namespace {

// The demo jobs are described by what they hold, whatever order the list has.
// What a user types (a schedule's title, a job's description, a note) is in the language of
// the pictures' interface: German for HARBELL_SCREENSHOT_LANGUAGE 88, else English.
wxString DemoText(const char* english, const char* german)
{
    const char* language = std::getenv("HARBELL_SCREENSHOT_LANGUAGE");
    return language && std::atol(language) == 88 ? wxString::FromUTF8(german) : wxString(english);
}

wxString DemoDescription(const wxString& title)
{
    if (title == "Family Photos")
        return DemoText("Pictures of the family", "Bilder der Familie");
    if (title == "Documents")
        return DemoText("Letters and budget", "Briefe und Haushaltsbuch");
    if (title == "Music")
        return DemoText("Albums and playlists", "Alben und Wiedergabelisten");
    return wxString();
}

void PumpFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// The window as the X server shows it (ImageMagick's import reads the screen). The windows
// stay enabled while import runs: a disabled window would be taken greyed.
bool Save(wxWindow* window, const std::filesystem::path& file)
{
    // The pointer goes to the screen's far corner, so no tooltip from an earlier step stays
    // in the picture.
    const wxRect screen = wxDisplay(window).GetGeometry();
    const wxPoint corner(screen.GetRight(), screen.GetBottom());
    if (wxGetMousePosition() != corner) {
        wxUIActionSimulator().MouseMove(corner);
        PumpFor(std::chrono::milliseconds(300));
    }
    window->Update();
    PumpFor(std::chrono::milliseconds(200));
    const wxRect rect = window->GetScreenRect();
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage \"%s\"",
                                              rect.GetWidth(), rect.GetHeight(), rect.GetX(), rect.GetY(),
                                              wxString::FromUTF8(file.string()));
    const bool saved = wxExecute(command, wxEXEC_SYNC | wxEXEC_NODISABLE) == 0;
    std::printf("%s %s\n", saved ? "saved" : "FAILED", file.c_str());
    return saved;
}

template <class Dialog>
Dialog* FindDialog(const wxString& jobTitle)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window))
            if (dialog->GetJobTitle() == jobTitle)
                return dialog;
    return nullptr;
}

// A gauge between 40 % and its end: a run well under way.
bool Halfway(const wxGauge* gauge)
{
    const int percent = gauge->GetRange() > 0 ? gauge->GetValue() * 100 / gauge->GetRange() : 0;
    return percent >= 40 && percent < 100;
}

// Stops a run's reporting thread once, at a line it reports when the run is well under
// way, until Open: meanwhile the window, the pump and the window's clock go on as they
// would for a longer run, so the picture shows a run truly in progress.
class WorkerGate {
public:
    // The reporting thread: waits here the first time `underWay` holds, until Open.
    void Pass(bool underWay)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (!underWay || m_Stopped || m_Opened)
            return;
        m_Stopped = true;
        m_Changed.wait(lock, [this] { return m_Opened; });
    }
    bool Stopped()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Stopped;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Opened = true;
        }
        m_Changed.notify_all();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Stopped = false;
    bool m_Opened = false;
};

// Counts of a run well under way: 40 % of its files or more, not all of them; any file
// when the run does not know how many there are.
bool UnderWay(const RunCounts& counts)
{
    if (counts.Range <= 0)
        return counts.Value > 0;
    return counts.Value < counts.Range && counts.Value * 5 >= counts.Range * 2;
}

// Runs the event loop until `done` holds or two minutes pass; false then.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        PumpFor(std::chrono::milliseconds(20));
    }
    return true;
}

// Stops a run's worker at its first report of counts under way, until the gate opens.
class GateFollower final : public RunListener {
public:
    explicit GateFollower(WorkerGate& gate) : m_Gate(gate) {}
    void OnLine(const Run&, const wxString&, bool, LineMark) override {}
    void OnSummaryText(const Run&, const wxString&) override {}
    void OnCounts(const Run&, const RunCounts& counts) override { m_Gate.Pass(UnderWay(counts)); }
    void OnCue(const Run&, RunCue) override {}
    void OnEnd(const Run&, const RunResult&) override {}

private:
    WorkerGate& m_Gate;
};

// A real full backup of the job, then a test of its newest backup: each window in the
// middle of its run and once it has finished and its countdown began. The backup's worker
// and the test's are stopped half-way while their windows go on.
int SaveProgressWindows(HarbellFrame*, const Job& shown, const std::filesystem::path& out)
{
    int failures = 0;
    Job job = JobManager::Get().GetJob(shown.Title);
    WorkerGate gate;
    RunLog::Get().SetListener([&gate, title = job.Title](RunKind kind, const wxString& jobTitle, const wxString&, bool) {
        if (kind == RunKind::Backup && jobTitle == title)
            gate.Pass(UnderWay(RunLog::Get().Find(kind, jobTitle)->Counts()));
    });
    BackupEngine::Get().CreateFullBackup(job);
    const std::shared_ptr<Run> run = RunLog::Get().Find(RunKind::Backup, job.Title);
    const bool stopped = PumpUntil([&] { return gate.Stopped() || run->Outcome().has_value(); }) && gate.Stopped();
    if (!stopped)
        std::printf("the backup ended before it was half done\n");
    auto* backup = FindDialog<ProgressDialog>(job.Title);
    if (backup && stopped) {
        // What the worker reported reaches the window, and its clock counts a few seconds.
        PumpUntil([&] {
            backup->FlushPending();
            return Halfway(backup->GetGauge());
        });
        PumpFor(std::chrono::milliseconds(2500));
        backup->FlushPending();
    }
    if (backup) {
        failures += !Save(backup, out / "progress-backup-running.png");
        RunLog::Get().SetListener({});
        gate.Open();
        for (int i = 0; i < 600 && !backup->IsHiding(); ++i) {
            InterfaceManager::Get().ServeQueues();
            PumpFor(std::chrono::milliseconds(100));
        }
        PumpFor(std::chrono::milliseconds(1200));
        failures += !Save(backup, out / "progress-backup-finished.png");
        backup->Hide();
    } else {
        ++failures;
    }
    RunLog::Get().SetListener({});
    gate.Open();
    PumpUntil([] { return !FindRunningActivity(); });
    job = JobManager::Get().GetJob(shown.Title);
    WorkerGate testGate;
    TestEngine::Get().PerformLastBackupTest(job);
    // The test's run is made as the test starts; its worker stops here once under way.
    auto testFollower = std::make_shared<GateFollower>(testGate);
    const std::shared_ptr<Run> testRun = TestRunLog::Get().Find(job.Title);
    testRun->AddListener(testFollower);
    const bool testStopped = PumpUntil([&] {
        if (testGate.Stopped())
            return true;
        auto* test = FindDialog<TestDialog>(job.Title);
        return test && test->IsHiding();
    }) && testGate.Stopped();
    if (!testStopped)
        std::printf("the test ended before it was half done\n");
    auto* test = FindDialog<TestDialog>(job.Title);
    if (test && testStopped) {
        PumpUntil([&] {
            test->FlushPending();
            return Halfway(test->GetGauge());
        });
        PumpFor(std::chrono::milliseconds(2500));
        test->FlushPending();
        failures += !Save(test, out / "test-window-running.png");
        testGate.Open();
        for (int i = 0; i < 600 && !test->IsHiding(); ++i) {
            InterfaceManager::Get().ServeQueues();
            PumpFor(std::chrono::milliseconds(100));
        }
        PumpFor(std::chrono::milliseconds(1200));
        failures += !Save(test, out / "test-window-finished.png");
        test->Hide();
    } else {
        ++failures;
    }
    testGate.Open();
    testRun->RemoveListener(testFollower.get());
    PumpUntil([] { return !FindRunningActivity(); });
    return failures;
}

// Shows the window modeless at a fixed place, saves it and destroys it.
template <class Dialog>
int SaveShown(Dialog* dialog, const std::filesystem::path& file)
{
    dialog->Move(80, 140);
    dialog->Show();
    PumpFor(std::chrono::milliseconds(800));
    const bool saved = Save(dialog, file);
    dialog->Destroy();
    PumpFor(std::chrono::milliseconds(200));
    return saved ? 0 : 1;
}

int SaveSmallWindows(wxWindow* frame, const std::filesystem::path& out)
{
    int failures = 0;
    // The countdown after its first seconds; nothing is performed, it never reaches 0.
    auto* power = new PowerActionDialog(frame, PumpWindow::PowerAction::Shutdown);
    for (int tick = 0; tick < 3; ++tick)
        power->Tick();
    failures += SaveShown(power, out / "power-countdown.png");
    failures += SaveShown(new HarbTextEntryDialog(frame, wxGetTranslation("Enter a new title: "),
                                                  wxGetTranslation("Edit title"), "Family Photos"),
                          out / "text-entry.png");
    failures += SaveShown(new SelectUserBackupDestinationDialog(), out / "destination-chooser.png");

    SnapshotMap versions;
    const Job photos = JobManager::Get().GetJob("Family Photos");
    for (const auto& [created, backup] : photos.Backups)
        if (backup.Type != "Mirror")
            versions[created] = {backup.Path, backup.Type, wxGetTranslation("No Notes Saved")};
    failures += SaveShown(new BackupSelectorDialog(wxString::Format(wxGetTranslation("Restore Snapshot of: \"%s\""), "IMG_101.jpg"), versions),
                          out / "snapshot-chooser.png");
    static Job smartJob;
    smartJob = photos;
    failures += SaveShown(new CreateSmartBackupDialog(smartJob), out / "smart-backup-chooser.png");
    BackupNote note;
    note.Note = DemoText("Before moving the photos to the new disk.\nThe 2024 folder is complete.",
                         "Vor dem Umzug der Fotos auf die neue Platte.\nDer Ordner 2024 ist vollständig.");
    note.LastSaved = wxDateTime::Now();
    failures += SaveShown(new BackupNotesDialog("Family Photos", note), out / "notes-editor.png");
    return failures;
}

// The main window's area of the screen, with whatever is open over it (menus are windows of
// their own, so the window alone would leave them out).
bool SaveScreen(const std::filesystem::path& file)
{
    wxWindow* main = wxTheApp->GetTopWindow();
    const wxRect rect = main ? main->GetScreenRect() : wxRect(0, 0, 1100, 960);
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage \"%s\"",
                                              rect.GetWidth(), rect.GetHeight(), rect.GetX(), rect.GetY(),
                                              wxString::FromUTF8(file.string()));
    const bool saved = wxExecute(command, wxEXEC_SYNC | wxEXEC_NODISABLE) == 0;
    std::printf("%s %s\n", saved ? "saved" : "FAILED", file.c_str());
    return saved;
}

// Shows `menu` at the pointer, saves the screen while it is open, then closes it.
bool SaveMenu(wxWindow* owner, wxMenu* menu, const wxPoint& at, const std::filesystem::path& file)
{
    bool saved = false;
    owner->CallAfter([&] {
        PumpFor(std::chrono::milliseconds(700));
        saved = SaveScreen(file);
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
    });
    owner->PopupMenu(menu, owner->ScreenToClient(at));
    PumpFor(std::chrono::milliseconds(300));
    return saved;
}

// The Tests page of the job with its test records and its menus, and the job's history
// for today.
int SaveTestsAndHistory(HarbellFrame* frame, const Job& shown, const std::filesystem::path& out)
{
    int failures = 0;
    frame->GetMainListbook()->SetSelection(3);
    PumpFor(std::chrono::milliseconds(800));
    frame->SelectJobInTestManagerLeftPane(shown.Title);
    frame->GetTestsPage()->OnJobSelectionChanged();
    PumpFor(std::chrono::milliseconds(1200));
    failures += !Save(frame, out / "tests-data.png");
    wxDataViewListCtrl* tests = frame->GetTestList();
    // The menus of the list for one row, several rows and none, and of the job pane.
    // Where a user would click: a row menu at the bottom of the first row, over its type, the
    // list's own below the rows, the job pane's over its first job.
    auto saveTestsMenu = [&](int selected, wxWindow* over, const char* name) {
        std::unique_ptr<wxMenu> menu(frame->GetTestsPage()->CreateMenu(selected));
        wxPoint at = over->GetScreenPosition() + wxPoint(200, 40);
        if (over == tests && tests->GetItemCount() > 0) {
            const wxRect first = tests->GetItemRect(tests->RowToItem(0));
            const int header = tests->GetClientSize().y - tests->GetMainWindow()->GetClientSize().y;
            const int rows = selected == 0 ? tests->GetItemCount() : 1;
            at = tests->GetScreenPosition() + wxPoint(60, header + rows * first.height + (selected == 0 ? 30 : -6));
        }
        failures += !SaveMenu(frame, menu.get(), at, out / name);
    };
    if (tests->GetItemCount() > 0) {
        tests->SelectRow(0);
        saveTestsMenu(1, tests, "menu-tests-one.png");
    }
    if (tests->GetItemCount() > 1) {
        tests->SelectAll();
        saveTestsMenu(tests->GetItemCount(), tests, "menu-tests-several.png");
    }
    tests->UnselectAll();
    saveTestsMenu(0, tests, "menu-tests-none.png");
    saveTestsMenu(-1, frame->GetTestsLeftPaneList(), "menu-tests-job.png");

    auto* history = new LogListDialog(frame, shown, nullptr);
    history->ShowDays(wxDateTime::Today(), wxDateTime::Today());
    history->Move(40, 120);
    history->Show();
    PumpFor(std::chrono::milliseconds(1000));
    failures += !Save(history, out / "job-history.png");
    history->Destroy();
    PumpFor(std::chrono::milliseconds(200));
    return failures;
}

// The import window bringing the shown job's backups into "Documents". Taken last: the
// import really records them in that job, and the pictures before it show each job's own.
int SaveImportWindow(HarbellFrame* frame, const Job& shown, const std::filesystem::path& out)
{
    int failures = 0;
    const Job target = JobManager::Get().GetJob("Documents");
    std::vector<wxString> paths;
    for (const auto& [created, backup] : shown.Backups)
        if (backup.Type != "Mirror")
            paths.push_back(backup.Path);
    if (!target.Title.empty() && !paths.empty()) {
        auto* importWindow = new ImportBackupsDialog(frame, paths, target.GetBackupFolder(), target);
        importWindow->Move(80, 140);
        importWindow->Show();
        for (int i = 0; i < 600 && !importWindow->IsFinished(); ++i)
            PumpFor(std::chrono::milliseconds(100));
        PumpFor(std::chrono::milliseconds(600));
        failures += !Save(importWindow, out / "import-backups.png");
        importWindow->Destroy();
        PumpFor(std::chrono::milliseconds(200));
    }
    return failures;
}

// A job in each state of the category pane: scheduled, event based, manual, running.
void ShowJobsInEachState(HarbellFrame* frame)
{
    JobManager& jobs = JobManager::Get();
    const auto listed = jobs.GetJobs();
    for (size_t i = 0; i < listed.size(); ++i) {
        Job job = listed[i];
        jobs.EraseJob(job.Title);
        if (i == 0) {
            BackupSchedule schedule;
            schedule.Title = DemoText("Every evening", "Jeden Abend");
            schedule.ScheduleType = 0;  // full backups: a schedule of no type is never planned
            schedule.Enabled = true;
            schedule.DailyBackupOption = true;
            schedule.OnceFrequency = true;
            schedule.StartDateTime = wxDateTime::Now() + wxTimeSpan::Hours(3);
            job.AddBackupSchedule(schedule);
        } else if (i == 1) {
            job.RunOnPowerResumed = true;
        }
        job.Description = DemoDescription(job.Title);
        job.Status = job.GetLoadedStatus();
        jobs.AddToJobsList(job);
    }
    if (!listed.empty()) {
        Job running = jobs.GetJob(listed.front().Title);
        running.Title += " - Duplicate";
        const wxString copied = DemoDescription(listed.front().Title);
        running.Description = DemoText("Copy of ", "Kopie: ") + (DemoText("en", "de") == "en" ? copied.Lower() : copied);
        running.Status = JobStatus::Running;
        jobs.AddToJobsList(running);
    }
    frame->GetJobsPage()->ListJobs(JobCategory::AllJobs);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: harbell-screenshots OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    // The tray host of screenshots.sh stands along the top, 24 px high, as a desktop's panel
    // does: windows take the work area below it.
    AnnounceTopPanel(24);
    wxApp::SetInstance(new HarbellApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "harbell-screenshots: the toolkit could not start (DISPLAY?)\n");
        return 1;
    }
    UseUtf8FileNames();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // HARBELL_SCREENSHOT_LANGUAGE: the stored interface language (88 German, 79 French,
    // 109 Italian, 159 Russian), set before the start-up reads the settings. With no
    // settings file it stays in memory only: a file saved now would store every other
    // setting as false (the job list's Active Schedule column hidden, for one), and the
    // pictures would not show what the other languages' runs show.
    if (const char* language = std::getenv("HARBELL_SCREENSHOT_LANGUAGE")) {
        const wxString settings = SettingsFileParser::GetDefaultSettingsPath();
        if (wxFileExists(settings))
            SettingsFileParser::LoadSettings(settings);
        ConfigManager::Get().SetLongSetting(SettingKey::UILanguage, std::atol(language));
        if (wxFileExists(settings) && !SettingsFileParser::SaveSettings(settings)) {
            std::fprintf(stderr, "harbell-screenshots: the settings could not be written\n");
            return 1;
        }
    }
    if (!wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "harbell-screenshots: the program's start-up failed\n");
        return 1;
    }
    wxInitAllImageHandlers();
    auto* frame = dynamic_cast<HarbellFrame*>(InterfaceManager::Get().FindMainFrame());
    frame->Move(0, 0);
    PumpFor(std::chrono::seconds(3));  // job lists, catalogue loaders, first paint

    int failures = 0;
    const char* const names[] = {"dashboard", "jobs", "backups", "tests", "reports"};
    wxListbook* book = frame->GetMainListbook();
    // A user's jobs carry the descriptions they were given.
    for (Job job : JobManager::Get().GetJobs()) {
        JobManager::Get().EraseJob(job.Title);
        job.Description = DemoDescription(job.Title);
        JobManager::Get().AddToJobsList(job);
    }
    frame->GetJobsPage()->ListJobs(JobCategory::AllJobs);
    const auto jobs = JobManager::Get().GetJobs();
    for (size_t page = 0; page < book->GetPageCount() && page < 5; ++page) {
        book->SetSelection(page);
        PumpFor(std::chrono::milliseconds(800));
        // Each job view opens on the job with the most backups, as a user picking it would see it.
        if (!jobs.empty() && page >= 2) {
            const Job* shown = &jobs.front();
            for (const Job& job : jobs)
                if (job.Backups.size() > shown->Backups.size())
                    shown = &job;
            const wxString title = shown->Title;
            frame->GetJobList()->UnselectAll();
            if (page == 2) {
                frame->SelectJobInBackupManagerLeftPane(title);
                frame->StartBackupListRefresh(title);
            } else if (page == 3) {
                frame->SelectJobInTestManagerLeftPane(title);
                frame->GetTestsPage()->OnJobSelectionChanged();
            }
        }
        PumpFor(std::chrono::milliseconds(1200));
        failures += !Save(frame, out / (std::string("main-") + names[page] + ".png"));
    }
    // The Backups and Tests pages before a job is picked: their hints say what to do.
    for (const int page : {2, 3}) {
        book->SetSelection(static_cast<size_t>(page));
        if (page == 2)
            frame->ShowBackupManagerPage();
        else
            frame->ShowTestManagerPage();
        PumpFor(std::chrono::milliseconds(800));
        failures += !Save(frame, out / (std::string("main-") + names[page] + "-no-job.png"));
    }
    // The job editor on the job with the most backups, each page (and the events page).
    wxString shownTitle;
    if (!jobs.empty()) {
        const Job* shown = &jobs.front();
        for (const Job& job : jobs)
            if (job.Backups.size() > shown->Backups.size())
                shown = &job;
        auto* editor = new JobDialog(frame);
        editor->OpenJob(frame, *shown, true);
        editor->Move(0, 0);
        editor->Show();
        PumpFor(std::chrono::milliseconds(800));
        const char* const pages[] = {"basics", "activities", "actions", "filters", "locations"};
        for (int page = 0; page < 5; ++page) {
            editor->SelectPage(static_cast<EditorPage>(page));
            editor->UpdateSourcesSummary();
            PumpFor(std::chrono::milliseconds(600));
            failures += !Save(editor, out / (std::string("job-editor-") + pages[page] + ".png"));
        }
        if (auto* inner = dynamic_cast<wxListbook*>(wxWindow::FindWindowByName("ActivitiesListbook", editor))) {
            editor->SelectPage(EditorPage::Activities);
            inner->ChangeSelection(inner->GetSelection() == 0 ? 1 : 0);
            PumpFor(std::chrono::milliseconds(600));
            failures += !Save(editor, out / (std::string("job-editor-activities-") +
                                             (inner->GetSelection() == 0 ? "schedules" : "events") + ".png"));
        }
        editor->Destroy();
        PumpFor(std::chrono::milliseconds(300));
        // The schedule editor on the job's first backup schedule (a new one without any).
        auto* schedules = new SchedulesDialog(frame);
        if (shown->BackupSchedules.empty()) {
            schedules->NewSchedule(frame, shown->BackupSchedules, shown->TestSchedules);
        } else {
            schedules->PrepareEdit(frame, shown->BackupSchedules, shown->TestSchedules);
            schedules->LoadBackupSchedule(shown->BackupSchedules.front());
        }
        schedules->Move(0, 0);
        schedules->Show();
        PumpFor(std::chrono::milliseconds(800));
        const char* const schedulePages[] = {"basics", "what", "when"};
        for (int page = 0; page < 3; ++page) {
            schedules->SelectPage(static_cast<SchedulePage>(page));
            PumpFor(std::chrono::milliseconds(600));
            failures += !Save(schedules, out / (std::string("schedule-editor-") + schedulePages[page] + ".png"));
        }
        // The When page with each kind chosen, as its link chooses it.
        const char* const kinds[][2] = {
            {"OneTimeLink", "one-time"}, {"DailyLink", "daily"}, {"WeeklyLink", "weekly"}, {"MonthlyLink", "monthly"}};
        for (const auto& [linkName, kind] : kinds) {
            if (wxWindow* link = wxWindow::FindWindowByName(linkName, schedules)) {
                wxCommandEvent clicked(wxEVT_BUTTON, link->GetId());
                clicked.SetEventObject(link);
                link->ProcessWindowEvent(clicked);
                PumpFor(std::chrono::milliseconds(600));
                failures += !Save(schedules, out / (std::string("schedule-editor-when-") + kind + ".png"));
            }
        }
        schedules->Destroy();
        PumpFor(std::chrono::milliseconds(300));
        failures += SaveJobSetupWindows(frame, *shown, out, {Save, PumpFor});
        failures += SaveProgressWindows(frame, *shown, out);
        failures += SaveTestsAndHistory(frame, JobManager::Get().GetJob(shown->Title), out);
        shownTitle = shown->Title;
    }

    // The Jobs page with a job in each state, then its menus.
    book->SetSelection(1);
    ShowJobsInEachState(frame);
    PumpFor(std::chrono::milliseconds(1200));
    failures += !Save(frame, out / "jobs-states.png");
    wxDataViewListCtrl* list = frame->GetJobList();
    const wxPoint listCorner = list->GetScreenPosition();
    list->UnselectAll();
    frame->UpdateJobSummary();
    std::unique_ptr<wxMenu> empty(frame->GetJobsPage()->CreateMenu(JobMenuKind::JobList));
    failures += !SaveMenu(frame, empty.get(), listCorner + wxPoint(300, 320), out / "menu-no-selection.png");
    list->SelectRow(0);
    frame->UpdateJobSummary();
    std::unique_ptr<wxMenu> one(frame->GetJobsPage()->CreateMenu(JobMenuKind::Job));
    failures += !SaveMenu(frame, one.get(), listCorner + wxPoint(300, 60), out / "menu-one-job.png");
    list->SelectAll();
    frame->UpdateJobSummary();
    std::unique_ptr<wxMenu> several(frame->GetJobsPage()->CreateMenu(JobMenuKind::Selection));
    failures += !SaveMenu(frame, several.get(), listCorner + wxPoint(300, 110), out / "menu-several-jobs.png");
    list->UnselectAll();
    frame->UpdateJobSummary();
    std::unique_ptr<wxMenu> tray(frame->GetTaskBarIcon()->BuildMenu());
    failures += !SaveMenu(frame, tray.get(), wxPoint(700, 40), out / "menu-tray.png");

    // The notifications window over the main window.
    Logger& logger = Logger::Get();
    // Messages as the program writes them, in English: the lists show them in the interface language.
    // They tell what the demo data holds: the Documents mirror, Music's incremental that
    // failed after its full.
    logger.AddNotification(NotificationType::Success,
                           "Job: \"Documents\" Mirror Backup Creation Completed Successfully. Time taken: 1 s.");
    logger.AddNotification(NotificationType::Warning, "OneDrive: Upload of \"Documents.zip\" canceled.");
    logger.AddNotification(NotificationType::Error,
                           "Job: \"Music\" Incremental Backup Creation Failed. Time taken: 0 s.");
    logger.AddNotification(NotificationType::CloudUpload, "Dropbox: File: \"Family Photos.zip\" uploaded successfully.");
    {
        auto* notifications = new NotificationsDialog(frame);
        notifications->Move(60, 120);
        notifications->Show();
        PumpFor(std::chrono::milliseconds(1200));
        failures += !Save(notifications, out / "notifications.png");
        notifications->Destroy();
    }
    failures += SavePeripheryWindows(frame, out, {Save, PumpFor});
    failures += SaveBackupsPage(frame, out, {Save, PumpFor}, SaveScreen);

    // The Dashboard with the run's notifications, then every report for all jobs.
    book->SetSelection(0);
    PumpFor(std::chrono::milliseconds(1500));
    failures += !Save(frame, out / "dashboard-data.png");
    book->SetSelection(4);
    PumpFor(std::chrono::milliseconds(800));
    wxDataViewListCtrl* reportJobs = frame->GetReportJobsList();
    for (int row = 0; row < reportJobs->GetItemCount(); ++row)
        reportJobs->SetToggleValue(true, row, 0);
    const char* const reports[] = {"activity", "backup-coverage", "storage-space", "performance"};
    for (int row = 0; row < 4; ++row) {
        frame->GetReportsList()->SelectRow(row);
        frame->BuildReport();
        PumpFor(std::chrono::milliseconds(3500));  // the page loads and its charts finish animating
        failures += !Save(frame, out / (std::string("report-") + reports[row] + ".png"));
    }

    failures += SaveSmallWindows(frame, out);
    if (!shownTitle.empty())
        failures += SaveImportWindow(frame, JobManager::Get().GetJob(shownTitle), out);

    frame->Destroy();
    PumpFor(std::chrono::milliseconds(300));
    wxTheApp->OnExit();
    wxEntryCleanup();
    return failures == 0 ? 0 : 1;
}
