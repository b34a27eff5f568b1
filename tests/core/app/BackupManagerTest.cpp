#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "core/app/BackupManager.h"
#include "core/backup/BackupEngineServices.h"
#include "core/foundation/GuiDispatcher.h"
#include "tests/core/restore/ChainTestSupport.h"

using namespace chain_tests;

namespace {

Job JobWithBackups(const wxString& title, int count, const wxDateTime& first)
{
    Job job;
    job.Title = title;
    for (int i = 0; i < count; ++i)
        job.Backups[first + wxTimeSpan::Hours(i)] = BackupEntry{wxString::Format("/b/%s/%02d.zip", title, i), "Full"};
    return job;
}

// Holds the deliveries the refill workers post until the test runs them, in any order.
class HeldDispatcher final : public GuiDispatcher {
public:
    bool IsGuiThread() const override { return true; }
    void Post(std::function<void()> task) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_tasks.push_back(std::move(task));
        m_posted.notify_all();
    }
    // Waits until `count` tasks are held (the workers run without a clock of their own).
    void WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_posted.wait(guard, [&] { return m_tasks.size() >= count; });
    }
    void Run(std::size_t index)
    {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            task = m_tasks.at(index);
        }
        task();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};

class RecordingView final : public BackupListView {
public:
    void ShowBackupPage(const BackupListPage& page) override { Pages.push_back(page); }
    std::vector<BackupListPage> Pages;
};

class RecordingUploads final : public BackupUploads {
public:
    void UploadToFtp(const Job& job, const wxString& path) override { Calls.push_back("FTP " + path); }
    void UploadToCloud(const Job& job, const wxString& path, StorageService service) override
    {
        Calls.push_back(wxString::Format("%d ", static_cast<int>(service)) + path);
    }
    void UploadToAll(const Job& job, const wxString& path) override { Calls.push_back("all " + path); }
    std::vector<wxString> Calls;
};

std::vector<wxString> Labels(const std::vector<JobMenuItem>& items)
{
    std::vector<wxString> labels;
    for (const JobMenuItem& item : items)
        labels.push_back(item.IsSeparator() ? wxString("-") : item.Label);
    return labels;
}

}  // namespace

TEST(BackupManagerPages, PagesOfTenOldestFirst)
{
    const wxDateTime first(1, wxDateTime::Mar, 2024, 8, 0, 0);
    const struct {
        int backups;
        int page;
        int pageCount;
        int rows;
        const char* firstPath;
    } kCases[] = {
        {0, 1, 1, 0, nullptr},        {10, 1, 1, 10, "/b/J/00.zip"}, {11, 2, 2, 1, "/b/J/10.zip"},
        {25, 3, 3, 5, "/b/J/20.zip"}, {25, 2, 3, 10, "/b/J/10.zip"},
        {25, 4, 3, 10, "/b/J/00.zip"},  // past the last page: page 1
        {25, 0, 3, 10, "/b/J/00.zip"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.backups << " backups, page " << c.page);
        const BackupListPage page = BackupManager::BuildPage(JobWithBackups("J", c.backups, first), c.page, {});
        EXPECT_EQ(page.PageCount, c.pageCount);
        ASSERT_EQ(static_cast<int>(page.Rows.size()), c.rows);
        if (c.firstPath) {
            EXPECT_EQ(page.Rows.front().Entry.Path, c.firstPath);
        }
    }
    EXPECT_TRUE(BackupManager::GetBackupsPage(JobWithBackups("J", 5, first).Backups, 0).empty());
    EXPECT_TRUE(BackupManager::GetBackupsPage(JobWithBackups("J", 5, first).Backups, -1).empty());
    EXPECT_TRUE(BackupManager::GetBackupsPage(JobWithBackups("J", 10, first).Backups, 2).empty());
}

TEST(BackupManagerPages, DateRangeKeepsWholeDaysAndExplainsAnEmptyList)
{
    // Backups every hour from 1 March 2024 08:00: 30 of them reach 2 March 13:00.
    const Job job = JobWithBackups("J", 30, wxDateTime(1, wxDateTime::Mar, 2024, 8, 0, 0));
    const DateRange firstDay = DateRange::Days(wxDateTime(1, wxDateTime::Mar, 2024), wxDateTime(1, wxDateTime::Mar, 2024));
    BackupListPage page = BackupManager::BuildPage(job, 2, firstDay);
    EXPECT_EQ(page.PageCount, 2) << "16 backups on the first day, the last at 23:00";
    EXPECT_EQ(page.Rows.back().Entry.Path, "/b/J/15.zip");
    EXPECT_TRUE(EmptyBackupListReason(page).empty());

    const DateRange inverted = DateRange::Days(wxDateTime(2, wxDateTime::Mar, 2024), wxDateTime(1, wxDateTime::Mar, 2024));
    page = BackupManager::BuildPage(job, 1, inverted);
    EXPECT_TRUE(page.Rows.empty());
    EXPECT_EQ(EmptyBackupListReason(page), "None of the job's 30 backups was made between 02/03/2024 and 01/03/2024.");
    page = BackupManager::BuildPage(JobWithBackups("K", 0, wxDateTime::Now()), 1, {});
    EXPECT_EQ(EmptyBackupListReason(page), "This job has no backups yet.");

    // A single day reads as one date, and one backup is not counted as a crowd.
    const DateRange lateDay = DateRange::Days(wxDateTime(9, wxDateTime::Mar, 2024), wxDateTime(9, wxDateTime::Mar, 2024));
    page = BackupManager::BuildPage(job, 1, lateDay);
    EXPECT_EQ(EmptyBackupListReason(page), "None of the job's 30 backups was made on 09/03/2024.");
    const Job single = JobWithBackups("L", 1, wxDateTime(1, wxDateTime::Mar, 2024, 8, 0, 0));
    page = BackupManager::BuildPage(single, 1, lateDay);
    EXPECT_EQ(EmptyBackupListReason(page), "The job's only backup was not made on 09/03/2024.");
    page = BackupManager::BuildPage(single, 1, inverted);
    EXPECT_EQ(EmptyBackupListReason(page), "The job's only backup was not made between 02/03/2024 and 01/03/2024.");
}

TEST(BackupManagerRefills, ALateDeliveryNeverReplacesANewerOne)
{
    HeldDispatcher dispatcher;
    ScopedInstance<GuiDispatcher> useDispatcher(dispatcher);
    RecordingView view;
    BackupManager& manager = BackupManager::Get();
    manager.SetView(&view);
    const wxDateTime first(1, wxDateTime::Mar, 2024, 8, 0, 0);

    manager.ShowJobBackups(JobWithBackups("A", 12, first));
    dispatcher.WaitFor(1);  // so the held deliveries stand in the order asked for
    manager.ShowJobBackups(JobWithBackups("B", 3, first));
    dispatcher.WaitFor(2);
    EXPECT_TRUE(manager.IsRefilling());
    EXPECT_FALSE(manager.NextPage()) << "no paging while a refill runs";
    dispatcher.Run(1);  // B arrives first
    dispatcher.Run(0);  // A arrives late and is dropped
    ASSERT_EQ(view.Pages.size(), 1u);
    EXPECT_EQ(view.Pages.back().JobTitle, "B");
    EXPECT_EQ(manager.GetShownPage().JobTitle, "B");
    EXPECT_FALSE(manager.IsRefilling());

    // An empty range still refills: the rows of the job shown before never stay.
    manager.ShowJobBackups(JobWithBackups("A", 12, first));
    dispatcher.WaitFor(3);
    dispatcher.Run(2);
    EXPECT_TRUE(manager.NextPage());
    dispatcher.WaitFor(4);
    dispatcher.Run(3);
    EXPECT_EQ(view.Pages.back().Page, 2);
    EXPECT_FALSE(manager.NextPage()) << "the last page";
    manager.SetDateRange(JobWithBackups("C", 5, first),
                         DateRange::Days(wxDateTime(3, wxDateTime::Mar, 2024), wxDateTime(2, wxDateTime::Mar, 2024)));
    dispatcher.WaitFor(5);
    dispatcher.Run(4);
    EXPECT_EQ(view.Pages.back().JobTitle, "C");
    EXPECT_TRUE(view.Pages.back().Rows.empty());

    // Cleared (no job selected): a refill still on its way is dropped.
    manager.SetDateRange(JobWithBackups("C", 5, first), DateRange());
    dispatcher.WaitFor(6);
    manager.Clear();
    dispatcher.Run(5);
    EXPECT_EQ(view.Pages.size(), 4u);
    manager.SetView(nullptr);
}

TEST(BackupManagerMenus, ItemsFollowTheBackup)
{
    BackupEntry mirror{"/m", "Mirror"};
    // "-": a separator.
    EXPECT_EQ(Labels(BackupManager::BackupMenu(mirror)),
              (std::vector<wxString>{"Edit notes", "-", "Refresh", "Find backup", "-", "Delete backup",
                                     "-", "Delete all backups"}));
    BackupEntry full{"/f.zip", "Full"};
    full.UploadedToPCloud = true;
    const std::vector<JobMenuItem> items = BackupManager::BackupMenu(full);
    EXPECT_EQ(Labels(items), (std::vector<wxString>{"Edit notes", "Upload to:", "Upload history:", "-",
                                                     "Restore backup", "Test backup", "-", "Refresh", "Find backup",
                                                     "-", "Delete backup", "-", "Delete all backups"}));
    ASSERT_EQ(items[2].Children.size(), 5u);
    EXPECT_STREQ(items[2].Children[1].Bitmap, "NotificationSuccess");
    EXPECT_STREQ(items[2].Children[0].Bitmap, "NotificationError");
    EXPECT_EQ(items[1].Children[4].Id, 7040);
    EXPECT_STREQ(items[4].Bitmap, "RestoreBackup");
    EXPECT_STREQ(BackupManager::BackupMenu(BackupEntry{"/i.zip", "Incremental"})[4].Bitmap, "CreateSmartBackup");
    EXPECT_EQ(BackupManager::BackupMenu(BackupEntry{"/x", "mirror"}).size(), 13u) << "types compare exactly";
    EXPECT_EQ(Labels(BackupManager::BackupListMenu()),
              (std::vector<wxString>{"Refresh", "Import backups", "-", "Delete all backups"}));
    EXPECT_EQ(Labels(BackupManager::MultipleSelectionMenu()),
              (std::vector<wxString>{"Test selected backups", "-", "Delete selected backups"}));
}

TEST(BackupManagerUploads, AccountsDecideAndMirrorsAreNeverSent)
{
    RecordingUploads uploads;
    ScopedInstance<BackupUploads> useUploads(uploads);
    Job job;
    job.Title = "Up";
    job.FileComparisonMode = 0;
    job.JobDataType = 3;
    job.BackupLocation = "/tmp/";
    job.AddSource(SourceKind::Folder, "/tmp/src/");
    ASSERT_TRUE(job.IsValid());
    const BackupEntry full{"/b/f.zip", "Full"};
    BackupManager& manager = BackupManager::Get();

    EXPECT_FALSE(manager.Upload(job, full, StorageService::FTP));
    EXPECT_EQ(BackupManager::MissingAccountNote(job, StorageService::FTP),
              "Please select an FTP account for this job before uploading.");
    job.FTP = {true, "127.0.0.1", "user", "", "/up", 21};
    EXPECT_TRUE(manager.Upload(job, full, StorageService::FTP)) << "no password: the worker says so itself";
    job.FTP.RemotePort = 0;
    EXPECT_FALSE(manager.Upload(job, full, StorageService::FTP));

    job.GoogleDrive = {};
    job.GoogleDrive.DisplayName = "me";
    job.GoogleDrive.Email = "me@example.org";
    job.GoogleDrive.AccessToken = "t";
    job.GoogleDrive.BackupsBaseFolderId = "f";
    job.OneDrive = job.GoogleDrive;
    EXPECT_TRUE(manager.Upload(job, full, StorageService::GoogleDrive)) << "no refresh token needed";
    EXPECT_FALSE(manager.Upload(job, full, StorageService::OneDrive));
    EXPECT_EQ(BackupManager::MissingAccountNote(job, StorageService::OneDrive),
              "Please select a One Drive account for this job before uploading.");
    EXPECT_FALSE(manager.Upload(job, full, StorageService::Dropbox));

    job.FTP.RemotePort = 21;
    EXPECT_FALSE(manager.Upload(job, BackupEntry{"/b/m", "Mirror"}, StorageService::FTP));
    EXPECT_EQ(uploads.Calls, (std::vector<wxString>{"FTP /b/f.zip", "3 /b/f.zip"}));

    // To every service: any kind but a mirror, of a valid job.
    uploads.Calls.clear();
    EXPECT_TRUE(manager.UploadToAllServices(job, full));
    EXPECT_FALSE(manager.UploadToAllServices(job, BackupEntry{"/b/m", "Mirror"}));
    Job invalid = job;
    invalid.JobDataType = 5;
    EXPECT_FALSE(manager.UploadToAllServices(invalid, full));
    EXPECT_EQ(uploads.Calls, std::vector<wxString>{"all /b/f.zip"});
}

class BackupManagerChain : public ChainFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Full, differential, incremental, incremental, full, incremental.
    std::vector<wxString> MakeChain()
    {
        ListJob({"docs"}, GetParam());
        const fs::path docs = Sources() / "docs";
        std::vector<wxString> made;
        const ActivityType kinds[] = {ActivityType::Full, ActivityType::Differential, ActivityType::Incremental,
                                      ActivityType::Incremental, ActivityType::Full, ActivityType::Incremental};
        int step = 0;
        for (ActivityType kind : kinds) {
            WriteFile(docs / ("file" + std::to_string(step) + ".txt"), RandomBytes(2000 + step, step));
            ++step;
            made.push_back(Backup(kind));
        }
        return made;
    }
};

TEST_P(BackupManagerChain, DependantsFollowTheChain)
{
    const std::vector<wxString> b = MakeChain();
    ASSERT_EQ(TheJob().Backups.size(), 6u);
    const Job job = TheJob();
    const struct {
        const char* name;
        std::vector<wxString> deleted;
        std::vector<wxString> dependants;
    } kCases[] = {
        {"first full", {b[0]}, {b[1], b[2], b[3]}},
        {"differential", {b[1]}, {b[2], b[3]}},
        {"middle incremental", {b[2]}, {b[3]}},
        {"newest of a chain", {b[3]}, {}},
        {"second full", {b[4]}, {b[5]}},
        {"chain given whole", {b[0], b[1], b[2], b[3]}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackupManager::FindDependants(job, c.deleted), c.dependants);
    }
}

TEST_P(BackupManagerChain, DeletingAChainLeavesTheOtherRestorable)
{
    const std::vector<wxString> b = MakeChain();
    std::vector<wxString> chain{b[0]};
    for (const wxString& path : BackupManager::FindDependants(TheJob(), chain))
        chain.push_back(path);
    const BackupDeletion outcome = BackupManager::Get().DeleteBackups(m_title, chain);
    EXPECT_TRUE(outcome.Problems().empty()) << outcome.Problems();
    EXPECT_EQ(outcome.Deleted, chain);
    for (const wxString& path : chain)
        EXPECT_FALSE(fs::exists(ToFsPath(path))) << path;
    EXPECT_EQ(TheJob().Backups.size(), 2u);

    // The catalogue was rewritten: a fresh load lists only the second chain.
    Job reloaded = TheJob();
    BackupEngine::Get().LoadBackupInfo(reloaded);
    ASSERT_EQ(reloaded.Backups.size(), 2u);
    EXPECT_EQ(reloaded.Backups.begin()->second.Path, b[4]);
    EXPECT_EQ(Test("Incremental", b[5]).status, OperationStatus::Successful);
}

TEST_P(BackupManagerChain, RefusedDeletesAreReportedAndKept)
{
    const std::vector<wxString> b = MakeChain();
    const fs::path outside = m_home.Home() / "outside";
    WriteFile(outside / "precious.txt", "keep");
    fs::create_directories(BackupFolder() / "nested");
    fs::create_symlink(outside, BackupFolder() / "linked");
    Job job = TheJob();
    const wxDateTime base = LocalTime(2020, 1, 1, 10, 0, 0);
    const struct {
        const char* name;
        BackupEntry entry;
        const char* reason;
    } kCases[] = {
        {"outside the folder", {Wx(outside), "Mirror"}, "it is outside the job's backup folder"},
        {"climbing out", {Wx(BackupFolder() / ".." / ".." / "outside"), "Mirror"}, "it is outside the job's backup folder"},
        {"the folder itself", {Wx(BackupFolder()), "Mirror"}, "it is outside the job's backup folder"},
        {"through a link", {Wx(BackupFolder() / "linked"), "Mirror"}, "it is reached through a link"},
        {"inside a link", {Wx(BackupFolder() / "linked" / "precious.txt"), "Full"}, "it is reached through a link"},
        {"relative", {"Harbell/Docs/x.zip", "Full"}, "it is not a full path"},
        {"a folder called a file", {Wx(BackupFolder() / "nested"), "Full"}, "it is not a file"},
    };
    int minute = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackupManager::CheckDeletable(Wx(BackupFolder()), c.entry), c.reason);
        JobManager::Get().SetBackupEntry(job, base + wxTimeSpan::Minutes(minute++), c.entry.Path, c.entry.Type, 1,
                                         "Local", {});
        const BackupDeletion outcome = BackupManager::Get().DeleteBackups(m_title, {c.entry.Path});
        ASSERT_EQ(outcome.Failed.size(), 1u);
        EXPECT_TRUE(outcome.Deleted.empty());
        EXPECT_NE(outcome.Problems().Find(c.reason), wxNOT_FOUND);
        EXPECT_TRUE(TheJob().GetBackupDate(c.entry.Path).IsValid()) << "the record stays";
    }
    EXPECT_EQ(ReadFile(outside / "precious.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(BackupFolder() / "nested"));
    EXPECT_EQ(BackupManager::CheckDeletable(Wx(BackupFolder()), BackupEntry{b[3], "Incremental"}), "");
    EXPECT_EQ(BackupManager::CheckDeletable("", BackupEntry{b[3], "Incremental"}), "the job has no backup folder");
}

TEST_P(BackupManagerChain, NotesBelongToTheBackupPath)
{
    const std::vector<wxString> b = MakeChain();
    const Job job = TheJob();
    const wxDateTime sameMinute = LocalTime(2026, 12, 15, 20, 0, 0);
    BackupManager::Get().SaveNote(job, b[1], sameMinute, "before the move");
    BackupManager::Get().SaveNote(job, b[2], sameMinute, "after the move");
    BackupManager::Get().SaveNote(job, b[3], sameMinute, "");
    BackupManager::Get().SaveNote(job, b[1], sameMinute, "edited");

    for (Job reloaded : {TheJob(), job}) {
        BackupEngine::Get().LoadBackupNotes(reloaded);  // as after a restart
        EXPECT_EQ(BackupManager::NoteOf(reloaded, b[1]), "edited");
        EXPECT_EQ(BackupManager::NoteOf(reloaded, b[2]), "after the move");
        EXPECT_EQ(BackupManager::NoteOf(reloaded, b[3]), "") << "no placeholder is stored";
        EXPECT_TRUE(BackupManager::StoredNoteOf(reloaded, b[3]).LastSaved.IsValid());
        EXPECT_EQ(reloaded.BackupNotes.size(), 3u);
    }
    const BackupListPage page = BackupManager::BuildPage(TheJob(), 1, {});
    ASSERT_EQ(page.Rows.size(), 6u);
    EXPECT_EQ(page.Rows[2].Note, "after the move");
}

// A renamed job takes its backup folder along: every backup stays listed (after a reload
// too), testable through its chain and deletable, new backups join the others, and no
// other folder appears at the destination.
TEST_P(BackupManagerChain, RenamedJobKeepsItsBackups)
{
    BackupEngineServices engines;
    ScopedInstance<EngineServices> useEngines(engines);
    const std::vector<wxString> b = MakeChain();
    BackupManager::Get().SaveNote(TheJob(), b[1], LocalTime(2026, 12, 15, 20, 0, 0), "kept");
    ASSERT_EQ(JobManager::Get().RenameJob("Docs", "Papers"), JobManager::RenameResult::Renamed);
    m_title = "Papers";
    const wxString oldFolder = WxFolder(Destination() / "Harbell" / "Docs");
    const wxString newFolder = WxFolder(BackupFolder());
    std::vector<wxString> moved;
    for (const wxString& path : b) {
        ASSERT_TRUE(path.StartsWith(oldFolder)) << path;
        moved.push_back(newFolder + path.Mid(oldFolder.length()));
    }

    Job reloaded = TheJob();
    BackupEngine::Get().LoadBackupInfo(reloaded);
    BackupEngine::Get().LoadBackupNotes(reloaded);
    for (const Job& job : {TheJob(), reloaded}) {
        std::vector<wxString> listed;
        for (const auto& [created, entry] : job.Backups)
            listed.push_back(entry.Path);
        EXPECT_EQ(listed, moved);
        EXPECT_EQ(BackupManager::NoteOf(job, moved[1]), "kept");
    }
    for (const wxString& path : moved)
        EXPECT_TRUE(fs::is_regular_file(ToFsPath(path))) << path;
    EXPECT_EQ(Test("Incremental", moved[3]).status, OperationStatus::Successful);

    WriteFile(Sources() / "docs" / "after.txt", "after the rename");
    const wxString next = Backup(ActivityType::Incremental);
    EXPECT_TRUE(next.StartsWith(newFolder)) << next;
    EXPECT_EQ(Test("Incremental", next).status, OperationStatus::Successful);

    std::vector<wxString> chain{moved[0]};
    for (const wxString& path : BackupManager::FindDependants(TheJob(), chain))
        chain.push_back(path);
    const BackupDeletion outcome = BackupManager::Get().DeleteBackups(m_title, chain);
    EXPECT_TRUE(outcome.Problems().empty()) << outcome.Problems();
    EXPECT_EQ(outcome.Deleted, chain);
    for (const wxString& path : chain)
        EXPECT_FALSE(fs::exists(ToFsPath(path))) << path;

    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(Destination() / "Harbell"))
        folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"Papers"});
}

// Backups whose folder cannot follow the title (a folder of the new title holds something)
// stay where they are, and the records keep naming them.
TEST_P(BackupManagerChain, RenameLeavesBackupsWhereTheNewFolderIsTaken)
{
    BackupEngineServices engines;
    ScopedInstance<EngineServices> useEngines(engines);
    const std::vector<wxString> b = MakeChain();
    WriteFile(Destination() / "Harbell" / "Papers" / "other.zip", "someone else's");
    ASSERT_EQ(JobManager::Get().RenameJob("Docs", "Papers"), JobManager::RenameResult::Renamed);
    m_title = "Papers";
    Job reloaded = TheJob();
    BackupEngine::Get().LoadBackupInfo(reloaded);
    for (const Job& job : {TheJob(), reloaded}) {
        ASSERT_EQ(job.Backups.size(), b.size());
        EXPECT_EQ(job.Backups.begin()->second.Path, b[0]);
    }
    for (const wxString& path : b)
        EXPECT_TRUE(fs::is_regular_file(ToFsPath(path))) << path;
    EXPECT_EQ(ReadFile(BackupFolder() / "other.zip"), "someone else's");
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, BackupManagerChain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Encrypted" : "Plain"; });
