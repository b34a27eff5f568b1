// Every ribbon button, job-list menu entry, tray-menu entry and keyboard shortcut, pressed
// once: each shows a window, a page, starts a program through the launcher, starts an
// activity or changes a state the user can see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <typeinfo>

#include <dlfcn.h>

#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/popupwin.h>
#include <wx/ribbon/bar.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "core/app/BackupManager.h"
#include "core/backup/BackupEngine.h"
#include "core/common/Constants.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/jobs/JobCommands.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/restore/TestEngine.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SettingKeys.h"
#include "interface/app/RunningActivity.h"
#include "interface/app/KeyboardShortcuts.h"
#include "interface/app/TaskBarIcon.h"
#include "interface/art/UiFonts.h"
#include "interface/common/ListParts.h"
#include "interface/frame/AppFrameBase.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/pages/TestsPage.h"
#include "interface/progress/TestDialog.h"
#include "platform/fake/FakeLauncher.h"
#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace {

const wxString kTitle = "Pressed Buttons";
const wxString kSecond = "Pressed Buttons Too";
const wxString kBusy = "Pressed Buttons busy";
long g_Shown = 0;  // the main window's show events

void CountShown(wxShowEvent& event)
{
    g_Shown += event.IsShown();
    event.Skip();
}

// What the toolkit draws in a menu item: the texts of its labels in order, the font of the
// first, and whether the toolkit adds an accelerator text of its own.
struct DrawnMenuItem {
    std::vector<wxString> texts;
    wxString font;
    bool toolkitAccelerator = false;
};

DrawnMenuItem Drawn(wxMenuItem* item)
{
    using Widget = void*;
    using ChildCall = Widget (*)(Widget);
    using ListCall = void* (*)(Widget);
    using TextCall = const char* (*)(Widget);
    using TypeCall = unsigned long (*)();
    using IsCall = int (*)(void*, unsigned long);
    using ContextCall = void* (*)(Widget);
    using FontCall = void (*)(void*, int, const char*, void*, void*);
    using DescCall = char* (*)(void*);
    static const auto child = reinterpret_cast<ChildCall>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    static const auto children = reinterpret_cast<ListCall>(dlsym(RTLD_DEFAULT, "gtk_container_get_children"));
    static const auto text = reinterpret_cast<TextCall>(dlsym(RTLD_DEFAULT, "gtk_label_get_text"));
    static const auto labelType = reinterpret_cast<TypeCall>(dlsym(RTLD_DEFAULT, "gtk_label_get_type"));
    static const auto accelType = reinterpret_cast<TypeCall>(dlsym(RTLD_DEFAULT, "gtk_accel_label_get_type"));
    static const auto is = reinterpret_cast<IsCall>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto accelWidget = reinterpret_cast<ChildCall>(dlsym(RTLD_DEFAULT, "gtk_accel_label_get_accel_widget"));
    static const auto context = reinterpret_cast<ContextCall>(dlsym(RTLD_DEFAULT, "gtk_widget_get_style_context"));
    static const auto property = reinterpret_cast<FontCall>(dlsym(RTLD_DEFAULT, "gtk_style_context_get"));
    static const auto describe = reinterpret_cast<DescCall>(dlsym(RTLD_DEFAULT, "pango_font_description_to_string"));
    static const auto freeList = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "g_list_free"));
    DrawnMenuItem drawn;
    if (!child || !children || !text || !labelType || !accelType || !is || !accelWidget || !context || !property ||
        !describe || !freeList)
        return drawn;
    std::vector<Widget> labels;
    Widget top = child(item->GetMenuItem());
    if (is(top, labelType())) {
        labels.push_back(top);
    } else {
        void* list = children(top);
        for (auto* node = static_cast<void**>(list); node; node = static_cast<void**>(node[1]))
            labels.push_back(node[0]);
        freeList(list);
    }
    for (Widget label : labels) {
        drawn.texts.push_back(wxString::FromUTF8(text(label)));
        if (is(label, accelType()) && accelWidget(label))
            drawn.toolkitAccelerator = true;
    }
    void* font = nullptr;
    property(context(labels.front()), 0 /* GTK_STATE_FLAG_NORMAL */, "font", &font, nullptr);
    if (font) {
        char* description = describe(font);
        drawn.font = wxString::FromUTF8(description);
        std::free(description);
    }
    return drawn;
}

// Answers every modal window with Cancel before it shows, and remembers what it was:
// its class, title and message.
class ModalRecorder : public wxModalDialogHook {
public:
    ModalRecorder() { Register(); }
    ~ModalRecorder() override { Unregister(); }
    std::vector<std::string> Seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        std::string text = std::string(typeid(*dialog).name()) + " | " + dialog->GetTitle().utf8_string();
        if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog))  // the plain and the rich kinds
            text += " | " + message->GetMessage().utf8_string();
        Seen.push_back(text);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void CollectPopups(wxWindow* window, std::vector<wxPopupTransientWindow*>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* popup = dynamic_cast<wxPopupTransientWindow*>(child); popup && popup->IsShown())
            found.push_back(popup);
        CollectPopups(child, found);
    }
}

std::vector<wxPopupTransientWindow*> ShownPopups()
{
    std::vector<wxPopupTransientWindow*> found;
    for (wxWindow* window : wxTopLevelWindows)
        CollectPopups(window, found);
    return found;
}

std::set<wxWindow*> ShownTopLevels()
{
    std::set<wxWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && !dynamic_cast<wxPopupTransientWindow*>(window))
            shown.insert(window);
    return shown;
}

// Backups and test records of the table's jobs: what a finished activity leaves.
size_t Activities()
{
    size_t count = 0;
    for (const wxString& title : {kTitle, kSecond}) {
        const Job job = JobManager::Get().GetJob(title);
        count += job.Backups.size() + job.BackupTests.size();
    }
    return count;
}

enum class Where { Jobs, ScheduledJob, Backups, Tests };
enum class Sees { Modal, Page, Launch, Tip, Window, Activity, State };

// What a press did, gathered while it ran.
struct Outcome {
    std::vector<std::string> Modals;
    int PageBefore = -1, PageAfter = -1;
    std::vector<FakeLauncher::Call> Launches;
    bool Tip = false;
    bool Window = false;
    bool Activity = false;
    bool State = false;

    bool Shows(Sees kind, const std::string& what, int page) const
    {
        switch (kind) {
        case Sees::Modal:
            for (const std::string& seen : Modals)
                if (seen.find(what) != std::string::npos)
                    return true;
            return false;
        case Sees::Page: return PageAfter == page;
        case Sees::Launch: return !Launches.empty();
        case Sees::Tip: return Tip;
        case Sees::Window: return Window;
        case Sees::Activity: return Activity;
        case Sees::State: return State;
        }
        return false;
    }
    bool Anything() const
    {
        return !Modals.empty() || PageAfter != PageBefore || !Launches.empty() || Tip || Window || Activity || State;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    out << "modals:";
    for (const std::string& seen : outcome.Modals)
        out << " [" << seen << "]";
    out << " page " << outcome.PageBefore << "->" << outcome.PageAfter << " launches " << outcome.Launches.size()
        << " tip " << outcome.Tip << " window " << outcome.Window << " activity " << outcome.Activity << " state "
        << outcome.State;
    return out;
}

struct Row;

class CommandTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A job with one real backup and one test record, so that the commands of a
        // selected backup and a selected test have something to act on.
        ASSERT_TRUE(gui::WaitForStartupBackup());
        const gui::Fixture& fixture = gui::GetFixture();
        const fs::path source = fixture.Root / "pressed-source";
        WriteTree(source, {{"one.txt", "one"}, {"sub/two.txt", "two"}});
        ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeManualJob(kTitle.utf8_string(), source, fixture.Root / "pressed")));
        // Scheduled hours ahead, so that "make manual" has something to change.
        ASSERT_TRUE(JobManager::Get().AddJob(gui::MakeScheduledJob(kSecond.utf8_string(), source,
                                                                   fixture.Root / "pressed-too",
                                                                   wxDateTime::Now() + wxTimeSpan::Hours(6))));
        Job job = JobManager::Get().GetJob(kTitle);
        BackupEngine::Get().CreateFullBackup(job);
        ASSERT_TRUE(gui::PumpUntil(
            [] { return !JobManager::Get().GetJob(kTitle).Backups.empty() && !FindRunningActivity(); }, 120s));
        job = JobManager::Get().GetJob(kTitle);
        TestEngine::Get().TestFullBackup(job, job.Backups.begin()->second.Path, wxString());
        ASSERT_TRUE(gui::PumpUntil(
            [] { return !JobManager::Get().GetJob(kTitle).BackupTests.empty() && !FindRunningActivity(); }, 120s));
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<TestDialog*>(window))
                dialog->Hide();
        JobListView::Get().RefreshJobList();
    }

    void SetUp() override
    {
        ConfigManager& config = ConfigManager::Get();
        for (const char* key : {SettingKey::AskBackupCreate, SettingKey::AskBackupRestore, SettingKey::AskBackupDelete,
                                SettingKey::AskJobDelete}) {
            m_Asks.emplace_back(key, config.GetBoolSetting(key, true));
            config.SetSetting(key, true);  // nothing is deleted or restored without the question
        }
        for (const Job& job : JobManager::Get().GetJobs())
            m_Jobs.insert(job.Title);
    }

    void TearDown() override
    {
        for (const auto& [key, value] : m_Asks)
            ConfigManager::Get().SetSetting(key, value);
        RestoreFrame();
    }

    static void RestoreFrame()
    {
        HarbellFrame* frame = gui::Frame();
        if (!frame->IsShown())
            frame->Show();
        if (frame->IsIconized())
            frame->Iconize(false);
        frame->Raise();
        gui::Settle();
    }

    // Puts the program where a user pressing the command would be.
    void Prepare(Where where)
    {
        HarbellFrame* frame = gui::Frame();
        for (wxPopupTransientWindow* popup : ShownPopups())
            popup->Dismiss();
        RestoreFrame();
        switch (where) {
        case Where::Jobs:
        case Where::ScheduledJob: {
            const wxString title = where == Where::Jobs ? kTitle : kSecond;
            frame->ShowJobManagerPage();
            frame->GetJobList()->UnselectAll();
            frame->SelectJobInJobManagerList(title);
            ASSERT_EQ(frame->GetSelectedJob().Title, title);
            frame->GetJobList()->SetFocus();
            break;
        }
        case Where::Backups: {
            frame->ShowBackupManagerPage();
            frame->SelectJobInBackupManagerLeftPane(kTitle);
            wxDataViewListCtrl* jobs = frame->GetBackupsLeftPaneList();
            wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, jobs, jobs->GetSelection());
            jobs->ProcessWindowEvent(changed);
            ASSERT_TRUE(gui::PumpUntil([&] { return frame->GetBackupList()->GetItemCount() > 0; }, 20s));
            frame->GetBackupList()->SelectRow(0);
            frame->GetBackupList()->SetFocus();
            break;
        }
        case Where::Tests: {
            TestsPage* page = frame->GetTestsPage();
            frame->ShowTestManagerPage();
            frame->SelectJobInTestManagerLeftPane(kTitle);
            page->OnJobSelectionChanged();
            ASSERT_TRUE(gui::PumpUntil([&] { return page->GetDeliveredFills() == page->GetRequestedFills(); }, 30s));
            ASSERT_GT(frame->GetTestList()->GetItemCount(), 0);
            frame->GetTestList()->SelectRow(0);
            frame->GetTestList()->SetFocus();
            break;
        }
        }
        gui::Settle();
    }

    // Runs `press` and gathers what it showed; `changed` tells a state change apart.
    // `startsRun`: the press should start a run, whose start and record may come through the
    // main thread's pump after its window showed.
    Outcome Watch(const std::function<void()>& press, const std::function<bool()>& changed = {},
                  bool startsRun = false)
    {
        HarbellFrame* frame = gui::Frame();
        Outcome outcome;
        const std::set<wxWindow*> before = ShownTopLevels();
        const size_t activities = Activities();
        outcome.PageBefore = frame->GetMainListbook()->GetSelection();
        ModalRecorder modals;
        FakeLauncher launcher;
        ScopedInstance<Launcher> useLauncher(launcher);
        press();
        // What a press starts may arrive through the pump or a worker.
        gui::PumpUntil(
            [&] {
                outcome.Activity = outcome.Activity || FindRunningActivity() || Activities() != activities;
                outcome.Tip = outcome.Tip || !ShownPopups().empty();
                outcome.State = outcome.State || (changed && changed());
                return !modals.Seen.empty() || !launcher.Calls().empty() || outcome.Tip || outcome.State ||
                       (outcome.Activity && !FindRunningActivity()) || ShownTopLevels().size() > before.size();
            },
            3s);
        gui::PumpUntil(
            [&] {
                const bool running = FindRunningActivity().has_value();
                outcome.Activity = outcome.Activity || running || Activities() != activities;
                return !running;
            },
            120s);
        gui::Settle();
        // The waits above may end on the run's window before its run started or after it
        // ended; a run is then known by what it recorded, which reaches the job through the
        // pump once its log is saved.
        if (startsRun && !outcome.Activity)
            gui::PumpUntil(
                [&] {
                    const bool running = FindRunningActivity().has_value();
                    return Activities() != activities && !running;
                },
                120s);
        outcome.Activity = outcome.Activity || Activities() != activities;
        outcome.Modals = modals.Seen;
        outcome.Launches = launcher.Calls();
        outcome.PageAfter = frame->GetMainListbook()->GetSelection();
        outcome.State = outcome.State || (changed && changed());
        for (wxWindow* window : ShownTopLevels())
            if (!before.count(window)) {
                outcome.Window = true;
                window->Hide();
            }
        for (wxPopupTransientWindow* popup : ShownPopups())
            popup->Dismiss();
        // Jobs a command made (a duplicate) go again.
        for (const Job& job : JobManager::Get().GetJobs())
            if (!m_Jobs.count(job.Title))
                JobManager::Get().DeleteJob(job.Title);
        return outcome;
    }

    void Check(const Row& row, const std::function<void()>& press, bool busy = false);

    std::vector<std::pair<const char*, bool>> m_Asks;
    std::set<wxString> m_Jobs;
};

bool SilentMode()
{
    return ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false);
}

long JobsLeftPane()
{
    return ConfigManager::Get().GetBoolSetting(SettingKey::ShowLeftPaneJobs, true);
}

long FrameAway()
{
    HarbellFrame* frame = gui::Frame();
    return !frame->IsShown() || frame->IsIconized();
}

long JobCount()
{
    return static_cast<long>(JobManager::Get().GetJobCount());
}

long SelectedJobRows()
{
    return gui::Frame()->GetJobList()->GetSelectedItemsCount();
}

long BackupRows()
{
    return gui::Frame()->GetBackupList()->GetItemCount();
}


struct Row {
    const char* name;
    Where where;
    Sees sees;
    std::string what = {};  // Modal: part of the window's class, title or message
    int page = -1;          // Page: the main window's page shown
    std::function<long()> reads = {};  // State: what the command changes, read before and after
    int putBack = 0;                     // the command that undoes a toggle
};

// Ribbon pages: Home 0, Backups 1, Tools 2, Help 3; main pages: Jobs 1, Backups 2,
// Tests 3, Reports 4.
struct RibbonRow {
    int ribbonPage;
    int id;
    Row row;
};

const RibbonRow kRibbon[] = {
    {0, ID_RIBBON_ADD_JOB, {"Add Job", Where::Jobs, Sees::Modal, "AddJobWizard"}},
    {0, ID_RIBBON_EDIT_JOB, {"Edit Job", Where::Jobs, Sees::Modal, "JobDialog"}},
    {0, ID_RIBBON_DELETE_JOB, {"Delete", Where::Jobs, Sees::Modal, "Delete selected job?"}},
    {0, ID_RIBBON_RENAME_JOB, {"Rename", Where::Jobs, Sees::Modal, ""}},
    {0, ID_RIBBON_OPEN_SOURCE, {"Open Source", Where::Jobs, Sees::Launch}},
    {0, ID_RIBBON_RUSH, {"Rush a manual job", Where::Jobs, Sees::Tip}},
    {0, ID_RIBBON_RUSH, {"Rush a scheduled job", Where::ScheduledJob, Sees::Activity}},
    {0, ID_RIBBON_OPEN_DESTINATION, {"Open Destination", Where::Jobs, Sees::Launch}},
    {0, ID_RIBBON_VIEW_BACKUPS, {"View Backups", Where::Jobs, Sees::Page, "", 2}},
    {0, ID_RIBBON_VIEW_TESTS, {"View Tests", Where::Jobs, Sees::Page, "", 3}},
    {0, ID_RIBBON_VIEW_REPORTS, {"View Reports", Where::Jobs, Sees::Page, "", 4}},
    {0, ID_RIBBON_VIEW_HISTORY, {"View History", Where::Jobs, Sees::Window}},
    {0, ID_RIBBON_VIEW_NOTIFICATIONS, {"View Notifications", Where::Jobs, Sees::Modal, "Notifications"}},
    {0, ID_RIBBON_VIEW_PROPERTIES, {"View Properties", Where::Jobs, Sees::Modal, ""}},
    {1, ID_RIBBON_FULL_BACKUP, {"Full Backup", Where::Backups, Sees::Modal, "Create a backup?"}},
    {1, ID_RIBBON_MIRROR_BACKUP, {"Mirror Backup", Where::Backups, Sees::Activity}},
    {1, ID_RIBBON_SMART_BACKUP, {"Smart Backup", Where::Backups, Sees::Modal, "Smart"}},
    {1, ID_RIBBON_EDIT_BACKUP_NOTES, {"Edit Notes", Where::Backups, Sees::Modal, ""}},
    {1, ID_RIBBON_REFRESH_BACKUPS,
     {"Refresh", Where::Backups, Sees::State, "refill", -1, BackupRows}},
    {1, ID_RIBBON_LOCATE_BACKUP, {"Find", Where::Backups, Sees::Launch}},
    {1, ID_RIBBON_DELETE_BACKUP, {"Delete backup", Where::Backups, Sees::Modal, ""}},
    {1, ID_RIBBON_DELETE_ALL_BACKUPS, {"Delete All backups", Where::Backups, Sees::Modal, ""}},
    {1, ID_RIBBON_RESTORE_BACKUP, {"Restore", Where::Backups, Sees::Modal, ""}},
    {1, ID_RIBBON_RESTORE_FILE, {"Restore File", Where::Backups, Sees::Modal, ""}},
    {1, ID_RIBBON_RESTORE_MOST_RECENT, {"Restore Most Recent", Where::Backups, Sees::Modal, "Restore most recent"}},
    {1, ID_RIBBON_TEST_BACKUP, {"Test", Where::Backups, Sees::Activity}},
    {2, ID_RIBBON_SILENT_MODE, {"Silent Mode", Where::Jobs, Sees::State, "", -1, [] { return long(SilentMode()); }, ID_RIBBON_SILENT_MODE}},
    {2, ID_RIBBON_OPTIONS, {"Options", Where::Jobs, Sees::Modal, "Settings"}},
    {2, ID_RIBBON_MINIMIZE_TO_TRAY, {"Minimize to tray", Where::Jobs, Sees::State, "", -1, FrameAway}},
    {2, ID_RIBBON_QUIT, {"Quit while busy", Where::Jobs, Sees::Modal, "Please wait"}},
    {2, ID_RIBBON_IMPORT_JOBS, {"Import Jobs", Where::Jobs, Sees::Modal, ""}},
    {2, ID_RIBBON_IMPORT_SETTINGS, {"Import Settings", Where::Jobs, Sees::Modal, ""}},
    {2, ID_RIBBON_IMPORT_BACKUPS, {"Import Backups", Where::Jobs, Sees::Modal, ""}},
    {2, ID_RIBBON_EXPORT_JOBS, {"Export Jobs", Where::Jobs, Sees::Modal, ""}},
    {2, ID_RIBBON_EXPORT_SETTINGS, {"Export Settings", Where::Jobs, Sees::Modal, ""}},
    {2, ID_RIBBON_ENCRYPT_BACKUP, {"Encrypt Backup", Where::Backups, Sees::Tip}},
    {2, ID_RIBBON_DECRYPT_BACKUP, {"Decrypt Backup", Where::Backups, Sees::Tip}},
    {2, ID_RIBBON_CLOUD_ACCOUNTS, {"Online Storage Accounts", Where::Jobs, Sees::Modal, ""}},
    {3, ID_RIBBON_USER_SUPPORT, {"Online Support", Where::Jobs, Sees::Launch}},
    {3, ID_RIBBON_NEWSLETTER, {"Newsletter", Where::Jobs, Sees::Modal, "newsletter"}},
    {3, ID_RIBBON_FAQ, {"FAQ", Where::Jobs, Sees::Launch}},
    {3, ID_RIBBON_COLUMN_SETTINGS, {"Column Settings", Where::Jobs, Sees::Modal, ""}},
    {3, ID_RIBBON_KEYBOARD_SHORTCUTS, {"Keyboard Shortcuts", Where::Jobs, Sees::Modal, "Keyboard Shortcuts"}},
    {3, ID_RIBBON_LEFT_PANE, {"Left Pane", Where::Jobs, Sees::State, "", -1, JobsLeftPane, ID_RIBBON_LEFT_PANE}},
    {3, ID_RIBBON_SUBMIT_FEEDBACK, {"Submit Feedback", Where::Jobs, Sees::Launch}},
    {3, ID_RIBBON_HELP, {"Help", Where::Jobs, Sees::Launch}},
    {3, ID_RIBBON_ABOUT, {"About", Where::Jobs, Sees::Modal, "About"}},
};

struct KeyRow {
    int modifiers;
    int key;
    Row row;
};

const KeyRow kKeys[] = {
    {wxMOD_CONTROL, 'N', {"Ctrl+N add", Where::Jobs, Sees::Modal, "AddJobWizard"}},
    {wxMOD_CONTROL, 'B', {"Ctrl+B backup", Where::Jobs, Sees::Modal, "Create a backup?"}},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'B', {"Ctrl+Shift+B smart backup", Where::Jobs, Sees::Modal, "Smart"}},
    {wxMOD_CONTROL | wxMOD_ALT, 'M', {"Ctrl+Alt+M restore most recent", Where::Jobs, Sees::Modal, "Restore most recent"}},
    {wxMOD_CONTROL | wxMOD_ALT, 'F', {"Ctrl+Alt+F restore file", Where::Jobs, Sees::Modal, ""}},
    {wxMOD_CONTROL, 'T', {"Ctrl+T minimize", Where::Jobs, Sees::State, "", -1, FrameAway}},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'X', {"Ctrl+Shift+X export jobs", Where::Jobs, Sees::Modal, ""}},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'I', {"Ctrl+Shift+I import jobs", Where::Jobs, Sees::Modal, ""}},
    {wxMOD_CONTROL, 'E', {"Ctrl+E edit", Where::Jobs, Sees::Modal, "JobDialog"}},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'D',
     {"Ctrl+Shift+D duplicate", Where::Jobs, Sees::State, "", -1, JobCount}},
    {wxMOD_CONTROL, 'R', {"Ctrl+R rename", Where::Jobs, Sees::Modal, ""}},
    {wxMOD_NONE, WXK_DELETE, {"Delete", Where::Jobs, Sees::Modal, "Delete selected job?"}},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'R', {"Ctrl+Shift+R rush", Where::Jobs, Sees::Tip}},
    {wxMOD_CONTROL | wxMOD_ALT, 'E', {"Ctrl+Alt+E destination", Where::Jobs, Sees::Launch}},
    {wxMOD_CONTROL | wxMOD_ALT, 'O', {"Ctrl+Alt+O source", Where::Jobs, Sees::Launch}},
    {wxMOD_ALT, '1', {"Alt+1 notes", Where::Backups, Sees::Modal, ""}},
    {wxMOD_ALT, '2', {"Alt+2 restore", Where::Backups, Sees::Modal, ""}},
    {wxMOD_ALT, '3', {"Alt+3 test", Where::Backups, Sees::Activity}},
    {wxMOD_ALT, '4', {"Alt+4 find", Where::Backups, Sees::Launch}},
    {wxMOD_ALT, '5', {"Alt+5 delete", Where::Backups, Sees::Modal, ""}},
    {wxMOD_ALT, '6', {"Alt+6 delete all", Where::Backups, Sees::Modal, ""}},
    {wxMOD_CONTROL, WXK_F2, {"Ctrl+F2 open test record", Where::Tests, Sees::Launch}},
    {wxMOD_CONTROL, WXK_F3, {"Ctrl+F3 test again", Where::Tests, Sees::Activity}},
    {wxMOD_CONTROL, WXK_F4, {"Ctrl+F4 delete test", Where::Tests, Sees::Modal, ""}},
    {wxMOD_CONTROL, WXK_F5, {"Ctrl+F5 delete all tests", Where::Tests, Sees::Modal, ""}},
    {wxMOD_CONTROL, 'L', {"Ctrl+L notifications", Where::Jobs, Sees::Modal, "Notifications"}},
    {wxMOD_CONTROL, WXK_F7, {"Ctrl+F7 columns", Where::Jobs, Sees::Modal, ""}},
    {wxMOD_CONTROL, WXK_F8, {"Ctrl+F8 shortcuts", Where::Jobs, Sees::Modal, "Keyboard Shortcuts"}},
    {wxMOD_SHIFT, 'S', {"Shift+S silent mode", Where::Jobs, Sees::State, "", -1, [] { return long(SilentMode()); }, ID_RIBBON_SILENT_MODE}},
    {wxMOD_CONTROL, 'O', {"Ctrl+O options", Where::Jobs, Sees::Modal, "Settings"}},
    {wxMOD_NONE, WXK_F1, {"F1 help", Where::Jobs, Sees::Launch}},
    {wxMOD_CONTROL, 'A',
     {"Ctrl+A select all", Where::Jobs, Sees::State, "", -1, SelectedJobRows}},
};

}  // namespace

// Presses one command the way `press` does from where the row says, and checks what showed.
void CommandTableTest::Check(const Row& row, const std::function<void()>& press, bool busy)
{
    Prepare(row.where);
    if (row.what == "refill")
        gui::Frame()->GetBackupList()->DeleteAllItems();  // a refresh fills it again
    if (busy)
        BackgroundOperation::Get().Add(kBusy);
    const long before = row.reads ? row.reads() : 0;
    const Outcome outcome = Watch(
        [&] {
            press();
            if (busy)
                BackgroundOperation::Get().Remove(kBusy);  // the answer to the press is already shown
        },
        row.reads ? std::function<bool()>([&] { return row.reads() != before; }) : std::function<bool()>(),
        row.sees == Sees::Activity);
    EXPECT_TRUE(outcome.Anything()) << "nothing visible happened: " << outcome;
    EXPECT_TRUE(outcome.Shows(row.sees, row.what, row.page)) << outcome;
    if (row.putBack) {
        Prepare(row.where);
        gui::Frame()->RunCommand(row.putBack);
        gui::Settle();
    }
    RestoreFrame();
}

TEST_F(CommandTableTest, EveryRibbonButtonDoesSomethingVisible)
{
    wxRibbonBar* ribbon = gui::Frame()->GetRibbonBar();
    for (const RibbonRow& entry : kRibbon) {
        SCOPED_TRACE(entry.row.name);
        ASSERT_NE(gui::ShowRibbonButton(ribbon, entry.ribbonPage, entry.id), nullptr);
        Check(entry.row, [&] { gui::ClickRibbonButton(ribbon, entry.ribbonPage, entry.id); },
              entry.id == ID_RIBBON_QUIT);
    }
    EXPECT_EQ(BackgroundOperation::Get().GetCount(), 0u);
}

TEST_F(CommandTableTest, EveryKeyboardShortcutDoesSomethingVisible)
{
    for (const KeyRow& entry : kKeys) {
        SCOPED_TRACE(entry.row.name);
        Check(entry.row, [&] {
            wxUIActionSimulator keys;
            keys.Char(entry.key, entry.modifiers);
        });
    }
}

// The tray menu as the tray host shows it: each entry is sent to the icon.
TEST_F(CommandTableTest, EveryTrayEntryDoesSomethingVisible)
{
    HarbellFrame* frame = gui::Frame();
    TaskBarIcon* tray = frame->GetTaskBarIcon();
    std::unique_ptr<wxMenu> menu(tray->BuildMenu());
    frame->Bind(wxEVT_SHOW, &CountShown);
    const struct {
        int id;
        Row row;
    } kTray[] = {
        {TaskBarIcon::ID_ABOUT, {"About", Where::Jobs, Sees::Modal, "About"}},
        {TaskBarIcon::ID_CHECK_UPDATES, {"Check for updates", Where::Jobs, Sees::Modal, "update"}},
        {TaskBarIcon::ID_SETTINGS, {"Settings", Where::Jobs, Sees::Modal, "Settings"}},
        {TaskBarIcon::ID_OPEN, {"Open Harbell", Where::Jobs, Sees::State, "", -1, [] { return g_Shown; }}},
        {TaskBarIcon::ID_EXIT, {"Exit while busy", Where::Jobs, Sees::Modal, "Please wait"}},
    };
    size_t entries = 0;
    for (const wxMenuItem* item : menu->GetMenuItems())
        entries += !item->IsSeparator();
    EXPECT_EQ(entries, std::size(kTray)) << "every entry of the menu is in the table";
    for (const auto& entry : kTray) {
        SCOPED_TRACE(entry.row.name);
        ASSERT_NE(menu->FindItem(entry.id), nullptr);
        Check(entry.row,
              [&] {
                  if (entry.id == TaskBarIcon::ID_OPEN)
                      frame->Hide();  // what the entry is for; read as away before the press
                  wxCommandEvent command(wxEVT_MENU, entry.id);
                  tray->ProcessEvent(command);
              },
              entry.id == TaskBarIcon::ID_EXIT);
        EXPECT_TRUE(frame->IsShown());
    }
    frame->Unbind(wxEVT_SHOW, &CountShown);
}

// What the job list shows, every cell.
wxString JobListText()
{
    wxDataViewListCtrl* list = gui::Frame()->GetJobList();
    wxString text;
    for (int row = 0; row < list->GetItemCount(); ++row)
        for (unsigned column = 0; column < list->GetColumnCount(); ++column)
            text << CellText(list, row, static_cast<int>(column)) << "\t";
    return text;
}

// The two jobs of the table selected in the job list.
void SelectBoth()
{
    wxDataViewListCtrl* list = gui::Frame()->GetJobList();
    list->UnselectAll();
    for (const wxString& title : {kTitle, kSecond})
        list->SelectRow(gui::RowWithTitle(list, title));
    ASSERT_EQ(list->GetSelectedItemsCount(), 2);
}

// The job list's three menus, built as a right click builds them: every entry, sent to
// the window that shows the menu, does something visible.
TEST_F(CommandTableTest, EveryJobListMenuEntryDoesSomethingVisible)
{
    HarbellFrame* frame = gui::Frame();
    const struct {
        const char* name;
        JobMenuKind kind;
    } kMenus[] = {{"list", JobMenuKind::JobList}, {"job", JobMenuKind::Job}, {"selection", JobMenuKind::Selection}};
    for (const auto& menuCase : kMenus) {
        SCOPED_TRACE(menuCase.name);
        Prepare(Where::Jobs);
        if (menuCase.kind == JobMenuKind::Selection)
            SelectBoth();
        if (menuCase.kind == JobMenuKind::JobList)
            frame->GetJobList()->UnselectAll();
        std::unique_ptr<wxMenu> menu(frame->GetJobsPage()->CreateMenu(menuCase.kind));
        ASSERT_NE(menu, nullptr);
        std::vector<std::pair<int, wxString>> items;
        std::function<void(wxMenu*)> collect = [&](wxMenu* of) {
            for (wxMenuItem* item : of->GetMenuItems()) {
                if (item->IsSubMenu())
                    collect(item->GetSubMenu());
                else if (!item->IsSeparator() && item->IsEnabled())
                    items.emplace_back(item->GetId(), item->GetItemLabelText());
            }
        };
        collect(menu.get());
        EXPECT_FALSE(items.empty());
        for (const auto& [id, label] : items) {
            SCOPED_TRACE(label.utf8_string());
            Prepare(Where::Jobs);
            if (menuCase.kind == JobMenuKind::Selection)
                SelectBoth();
            if (menuCase.kind == JobMenuKind::JobList)
                frame->GetJobList()->UnselectAll();
            const bool silent = SilentMode();
            if (id == 7010)
                frame->GetJobList()->DeleteAllItems();  // the refresh fills it again
            const wxString listed = JobListText();
            const Outcome outcome = Watch(
                [&, id = id] {
                    wxCommandEvent command(wxEVT_MENU, id);
                    command.SetEventObject(frame);
                    frame->ProcessWindowEvent(command);
                },
                [&] { return JobListText() != listed; });
            EXPECT_TRUE(outcome.Anything()) << "nothing visible happened: " << outcome;
            if (SilentMode() != silent)
                frame->RunCommand(ID_RIBBON_SILENT_MODE);
            if (FrameAway())
                RestoreFrame();
        }
    }
}

// Every context menu as it is built for its popup: a delete item never sits straight under
// an ordinary one. The deletes stand between separators, a delete-all by itself; no menu
// starts or ends with a separator or holds two in a row.
TEST_F(CommandTableTest, EveryContextMenuSetsItsDeleteItemsApart)
{
    HarbellFrame* frame = gui::Frame();
    const std::set<int> deletes = {7009, 7027, 7028, 7047, 7048, 7049, TestsPage::kDelete, TestsPage::kDeleteSelected,
                                   TestsPage::kDeleteAll};
    const auto fromItems = [](const std::vector<JobMenuItem>& items) {
        auto* menu = new wxMenu;
        AppendMenuItems(menu, items);
        return menu;
    };
    BackupEntry full{"/backups/full.zip", "Full"};
    BackupEntry mirror{"/backups/mirror", "Mirror"};
    const struct {
        const char* name;
        std::function<wxMenu*()> build;
        bool hasDelete;
    } kMenus[] = {
        {"jobs, no selection",
         [&] {
             Prepare(Where::Jobs);
             frame->GetJobList()->UnselectAll();
             return frame->GetJobsPage()->CreateMenu(JobMenuKind::JobList);
         },
         true},
        {"jobs, a manual job",
         [&] {
             Prepare(Where::Jobs);
             return frame->GetJobsPage()->CreateMenu(JobMenuKind::Job);
         },
         true},
        {"jobs, a scheduled job",
         [&] {
             Prepare(Where::ScheduledJob);
             return frame->GetJobsPage()->CreateMenu(JobMenuKind::Job);
         },
         true},
        {"jobs, a job with a running backup",
         [&] { return fromItems(JobContextMenu(JobManager::Get().GetJob(kSecond), true)); }, true},
        {"jobs, several",
         [&] {
             Prepare(Where::Jobs);
             SelectBoth();
             return frame->GetJobsPage()->CreateMenu(JobMenuKind::Selection);
         },
         true},
        {"backups, a full backup", [&] { return fromItems(BackupManager::BackupMenu(full)); }, true},
        {"backups, a mirror backup", [&] { return fromItems(BackupManager::BackupMenu(mirror)); }, true},
        {"backups, the list", [&] { return fromItems(BackupManager::BackupListMenu()); }, true},
        {"backups, several", [&] { return fromItems(BackupManager::MultipleSelectionMenu()); }, true},
        {"backups, the job pane", [&] { return fromItems(BackupManager::JobViewMenu()); }, false},
        {"tests, none", [&] { return frame->GetTestsPage()->CreateMenu(0); }, true},
        {"tests, one", [&] { return frame->GetTestsPage()->CreateMenu(1); }, true},
        {"tests, several", [&] { return frame->GetTestsPage()->CreateMenu(2); }, true},
        {"tests, the job pane", [&] { return frame->GetTestsPage()->CreateMenu(-1); }, false},
    };
    for (const auto& menuCase : kMenus) {
        SCOPED_TRACE(menuCase.name);
        std::unique_ptr<wxMenu> menu(menuCase.build());
        ASSERT_NE(menu, nullptr);
        const wxMenuItemList& items = menu->GetMenuItems();
        std::vector<const wxMenuItem*> entries(items.begin(), items.end());
        ASSERT_FALSE(entries.empty());
        std::string shown;  // the menu in one line, "|" for a separator
        for (const wxMenuItem* item : entries)
            shown += item->IsSeparator() ? std::string(" | ") : "[" + item->GetItemLabelText().utf8_string() + "]";
        SCOPED_TRACE(shown);
        EXPECT_FALSE(entries.front()->IsSeparator());
        EXPECT_FALSE(entries.back()->IsSeparator());
        for (size_t i = 1; i < entries.size(); ++i)
            EXPECT_FALSE(entries[i - 1]->IsSeparator() && entries[i]->IsSeparator()) << "two separators at " << i;
        const auto isDelete = [&](const wxMenuItem* item) { return deletes.count(item->GetId()) > 0; };
        const auto first = std::find_if(entries.begin(), entries.end(), isDelete);
        if (!menuCase.hasDelete) {
            EXPECT_EQ(first, entries.end()) << "no delete item";
            continue;
        }
        ASSERT_NE(first, entries.end()) << "a delete item";
        ASSERT_NE(first, entries.begin()) << "ordinary items come first";
        // Between separators a delete item stands with other delete items only, so no slip from
        // an ordinary command deletes; nor does one from a single delete reach every item.
        std::vector<std::vector<const wxMenuItem*>> groups(1);
        for (const wxMenuItem* item : entries)
            if (item->IsSeparator())
                groups.emplace_back();
            else
                groups.back().push_back(item);
        for (const auto& group : groups) {
            const auto deleting = std::count_if(group.begin(), group.end(), isDelete);
            EXPECT_TRUE(deleting == 0 || deleting == static_cast<long>(group.size())) << "a delete among other items";
            const bool all = std::any_of(group.begin(), group.end(), [](const wxMenuItem* item) {
                return item->GetId() == 7009 || item->GetId() == 7049 || item->GetId() == TestsPage::kDeleteAll;
            });
            EXPECT_TRUE(!all || group.size() == 1) << "a delete-all item beside another delete";
        }
    }
    frame->GetJobList()->UnselectAll();
}

// Every entry of the context menus shows the shortcut of its command in the menu's
// accelerator column, and an entry whose command has none shows nothing there.
TEST_F(CommandTableTest, ContextMenusShowTheShortcutsOfTheirCommands)
{
    HarbellFrame* frame = gui::Frame();
    const auto fromItems = [](const std::vector<JobMenuItem>& items) {
        auto* menu = new wxMenu;
        AppendMenuItems(menu, items);
        return menu;
    };
    const BackupEntry full{"/backups/full.zip", "Full"};
    const struct {
        const char* name;
        std::function<wxMenu*()> build;
        std::set<int> withShortcut;  // at least these ids show one
    } kMenus[] = {
        {"jobs, no selection",
         [&] {
             Prepare(Where::Jobs);
             frame->GetJobList()->UnselectAll();
             return frame->GetJobsPage()->CreateMenu(JobMenuKind::JobList);
         },
         {7006, 7007, 7008}},
        {"jobs, a job",
         [&] {
             Prepare(Where::Jobs);
             return frame->GetJobsPage()->CreateMenu(JobMenuKind::Job);
         },
         {7014, 7017, 7024, 7026, 7027, 7029, 7030}},
        {"jobs, several",
         [&] {
             Prepare(Where::Jobs);
             SelectBoth();
             return frame->GetJobsPage()->CreateMenu(JobMenuKind::Selection);
         },
         {}},
        {"backups, a full backup", [&] { return fromItems(BackupManager::BackupMenu(full)); },
         {7034, 7042, 7043, 7045, 7047, 7049}},
        {"backups, the list", [&] { return fromItems(BackupManager::BackupListMenu()); }, {7049}},
        {"tests, one", [&] { return frame->GetTestsPage()->CreateMenu(1); },
         {TestsPage::kOpen, TestsPage::kTestAgain, TestsPage::kDelete, TestsPage::kDeleteAll}},
        {"tests, none", [&] { return frame->GetTestsPage()->CreateMenu(0); }, {TestsPage::kDeleteAll}},
    };
    for (const auto& menuCase : kMenus) {
        SCOPED_TRACE(menuCase.name);
        std::unique_ptr<wxMenu> menu(menuCase.build());
        ASSERT_NE(menu, nullptr);
        std::set<int> shown;
        std::function<void(wxMenu*)> check = [&](wxMenu* of) {
            for (wxMenuItem* item : of->GetMenuItems()) {
                if (item->IsSeparator())
                    continue;
                if (item->IsSubMenu())
                    check(item->GetSubMenu());
                SCOPED_TRACE(item->GetItemLabelText().utf8_string());
                EXPECT_EQ(Drawn(item).font, ListFont().GetNativeFontInfoDesc()) << "the menu's font is the lists'";
                const auto shortcut = std::find_if(kKeyboardShortcuts.begin(), kKeyboardShortcuts.end(),
                                                   [&](const KeyboardShortcut& s) { return s.Id == item->GetId(); });
                const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
                if (shortcut == kKeyboardShortcuts.end() || item->IsSubMenu()) {
                    EXPECT_EQ(accel, nullptr) << "a shortcut the command does not have";
                    continue;
                }
                ASSERT_NE(accel, nullptr) << "the command's shortcut is not shown";
                EXPECT_EQ(accel->GetFlags(), shortcut->Flags);
                EXPECT_EQ(accel->GetKeyCode(), shortcut->Key);
                // Drawn as the shortcuts window writes it, Ctrl before Shift, and only once.
                const DrawnMenuItem drawn = Drawn(item);
                ASSERT_EQ(drawn.texts.size(), 2u);
                EXPECT_EQ(drawn.texts[1], ShownShortcut(shortcut->Flags, shortcut->Key));
                EXPECT_FALSE(drawn.toolkitAccelerator);
                shown.insert(item->GetId());
            }
        };
        check(menu.get());
        for (int id : menuCase.withShortcut)
            EXPECT_EQ(shown.count(id), 1u) << id;
    }
    frame->GetJobList()->UnselectAll();
}

// A shortcut shown in a pop-up menu stays the frame's alone: pressed once, whether the menu
// has been open or is open at that moment, its command runs once.
TEST_F(CommandTableTest, AShortcutShownInAMenuRunsItsCommandOnce)
{
    HarbellFrame* frame = gui::Frame();
    Prepare(Where::Jobs);
    frame->GetJobList()->UnselectAll();
    int runs = 0;
    wxEvtHandler counter;  // ahead of the frame's own handlers; the command itself stays away
    counter.Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++runs; }, 7006);
    frame->PushEventHandler(&counter);
    const auto pressCtrlN = [] {
        wxUIActionSimulator keys;
        keys.Char('N', wxMOD_CONTROL);
    };
    const auto popUp = [&](const std::function<void()>& whileOpen) {
        std::unique_ptr<wxMenu> menu(frame->GetJobsPage()->CreateMenu(JobMenuKind::JobList));
        ASSERT_NE(menu, nullptr);
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            whileOpen();
            gui::PumpFor(300ms);
            if (gui::MappedPopupCount() > 0) {
                wxUIActionSimulator keys;
                keys.Char(WXK_ESCAPE);
            }
        });
        timer.StartOnce(400);
        frame->PopupMenu(menu.get(), 20, 20);
        gui::PumpUntil([] { return gui::MappedPopupCount() == 0; }, 3s);
    };

    popUp([] {});
    EXPECT_EQ(runs, 0) << "a menu closed with Escape runs nothing";
    frame->SetFocus();
    gui::Settle();
    pressCtrlN();
    gui::PumpFor(500ms);
    EXPECT_EQ(runs, 1) << "after the menu has been open";

    runs = 0;
    popUp(pressCtrlN);
    gui::PumpFor(500ms);
    EXPECT_LE(runs, 1) << "with the menu open";
    frame->PopEventHandler();
}
