// Real backups of every kind give back what a file is besides its bytes: the
// modification time to the second, the permission bits of files and folders, and
// relative and absolute symbolic links as links.

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupOperation.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/ScriptedRestorePrompts.h"
#include "core/restore/ScriptedSnapshotPrompts.h"
#include "tests/core/restore/ChainTestSupport.h"
#include "tests/support/FreshManagers.h"

using namespace chain_tests;

namespace {

// A whole second well in the past, odd so that a two-second DOS time would show.
constexpr time_t kBaseTime = 1551675967;  // 2019-03-04 05:06:07 UTC

void SetTime(const fs::path& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void WriteWith(const fs::path& path, const std::string& content, fs::perms mode, time_t seconds)
{
    WriteFile(path, content);
    fs::permissions(path, mode);
    SetTime(path, seconds);
}

void LinkWith(const fs::path& target, const fs::path& link, time_t seconds)
{
    fs::remove(link);
    fs::create_symlink(target, link);
    SetTime(link, seconds);
}

std::string Facts(const struct stat& info)
{
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    const char* type = S_ISLNK(info.st_mode) ? "link" : S_ISDIR(info.st_mode) ? "folder" : "file";
    return std::string(type) + " " + mode + " " + std::to_string(info.st_mtim.tv_sec);
}

// Every entry below `root` (not root itself, nor an information file) as
// "type mode time", then the content of a file or the target of a link.
std::map<std::string, std::string> TreeFacts(const fs::path& root)
{
    std::map<std::string, std::string> facts;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string rel = entry.path().lexically_relative(root).generic_string();
        if (rel == ".harbellinfo")
            continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) {
            ADD_FAILURE() << "cannot read " << entry.path();
            continue;
        }
        std::string text = Facts(info);
        if (S_ISLNK(info.st_mode))
            text += " -> " + fs::read_symlink(entry.path()).string();
        else if (S_ISREG(info.st_mode))
            text += " " + ReadFile(entry.path());
        facts[rel] = text;
    }
    return facts;
}

enum class Kind { Full, Differential, Incremental, Chain, Snapshot, Mirror, MirrorOnlyChanges };

struct Case {
    const char* name;
    Kind kind;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const Case kCases[] = {
    {"full", Kind::Full},
    {"differential", Kind::Differential},
    {"incremental", Kind::Incremental},
    {"chain", Kind::Chain},
    {"snapshot", Kind::Snapshot},
    {"mirror", Kind::Mirror},
    {"mirror_only_changes", Kind::MirrorOnlyChanges},
};

class FileFactsRoundTripTest : public ChainFixture, public ::testing::WithParamInterface<Case> {
protected:
    FileFactsRoundTripTest()
    {
        fs::create_directories(Chosen());
        m_restorePrompts.SetScript({Wx(Chosen()), true, false});
    }
    ~FileFactsRoundTripTest() override { RestoreEngine::Get().ResetForTesting(); }

    fs::path Docs() const { return Sources() / "Docs"; }
    fs::path Chosen() const { return m_home.Home() / "chosen"; }

    // Files of 0755, 0600, 0640 and 0644, a 0700 folder, and relative and absolute links,
    // each with its own time.
    void WriteFirstTree()
    {
        const fs::path docs = Docs();
        WriteWith(docs / "run.sh", "#!/bin/sh\necho hi\n", fs::perms(0755), kBaseTime);
        WriteWith(docs / "private.txt", "private one", fs::perms(0600), kBaseTime + 3601);
        WriteWith(docs / "group.txt", "for the group", fs::perms(0640), kBaseTime + 7203);
        WriteWith(docs / "notes.txt", "notes", fs::perms(0644), kBaseTime + 11);
        WriteWith(docs / "secret" / "key.txt", "key", fs::perms(0600), kBaseTime + 13);
        LinkWith("../run.sh", docs / "secret" / "up", kBaseTime + 15);
        LinkWith("run.sh", docs / "rel-link", kBaseTime + 17);
        LinkWith(docs / "group.txt", docs / "abs-link", kBaseTime + 19);
        fs::permissions(docs / "secret", fs::perms(0700));
        SetTime(docs / "secret", kBaseTime + 21);
    }

    // A change of each fact alone, and new entries of each kind; `step` makes each
    // change different.
    void Change(int step)
    {
        const fs::path docs = Docs();
        const time_t at = kBaseTime + 100000 * step;
        fs::permissions(docs / "notes.txt", step % 2 ? fs::perms(0600) : fs::perms(0640));  // mode only
        SetTime(docs / "run.sh", at + 1);                                                   // time only
        WriteWith(docs / "private.txt", "private " + std::to_string(step % 10) + "x", fs::perms(0600), at + 3);
        LinkWith(step % 2 ? "group.txt" : "notes.txt", docs / "rel-link", at + 5);  // another target
        const fs::path added = docs / ("new" + std::to_string(step));
        WriteWith(added / "tool", "tool " + std::to_string(step), fs::perms(0755), at + 7);
        LinkWith(docs / "secret" / "key.txt", added / "abs-key", at + 9);
        fs::permissions(added, fs::perms(0700));
        SetTime(added, at + 11);
        SetTime(docs / "secret", kBaseTime + 21);
    }

    // Restores the backup into Chosen() (emptied first), then the restored tree's facts.
    std::map<std::string, std::string> Restored(const wxString& type, const wxString& path)
    {
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        RunLog::Get().Clear();
        FreshManagers<RestoreEngine> run;  // this run's outcome alone
        if (type == "Full")
            RestoreEngine::Get().RestoreFullBackup(TheJob(), path);
        else if (type == "Differential")
            RestoreEngine::Get().RestoreDifferentialBackup(TheJob(), path);
        else
            RestoreEngine::Get().RestoreIncrementalBackup(TheJob(), path);
        RestoreEngine::Get().ResetForTesting();
        const RunLog::Lists log = RunLog::Get().Copy(RunKind::Restore, m_title);
        std::string text;
        for (const wxString& line : log.Lines)
            text += Utf8(line) + "\n";
        for (const SummaryLine& line : log.Summary)
            text += "S " + Utf8(line.Text) + "\n";
        const std::optional<RestoreResult> result = RestoreEngine::Get().GetLastResult(m_title);
        EXPECT_TRUE(result && result->status == OperationStatus::Successful) << text;
        return TreeFacts(Chosen() / "Docs");
    }

    // Lists the job "Docs" of the folder Docs(); a mirror of only the changes when asked.
    void ListDocs(bool mirrorOnlyChanges)
    {
        Job job;
        job.Title = m_title;
        job.FileComparisonMode = 0;
        fs::create_directories(Docs());
        job.AddSource(SourceKind::Folder, WxFolder(Docs()));
        job.BackupLocation = WxFolder(Destination());
        if (mirrorOnlyChanges) {
            BackupSchedule schedule;
            schedule.ScheduleType = 3;
            schedule.Enabled = true;
            schedule.DailyBackupOption = true;
            schedule.MirrorOnlyChanges = true;
            job.BackupSchedules.push_back(schedule);
        }
        JobManager::Get().AddToJobsList(job);
    }

    void Mirror()
    {
        m_clock.Advance(wxTimeSpan::Minutes(1));
        RunLog::Get().Clear();
        Job job = TheJob();
        BackupEngine::Get().CreateMirrorBackup(job);
        BackupEngine::Get().GetThreadFactory().WaitForAll();
        BackupOperation::WaitForLogThreads();
    }

    fs::path MirrorFolder(bool onlyChanges) const
    {
        return BackupFolder() / (onlyChanges ? "Mirror Backup - Only Changes" : "Mirror Backup - Basic Mirror");
    }

    // Saves the version of `file` in `archive` as `saved` through the snapshot engine.
    void Snapshot(const fs::path& file, const wxString& archive, const fs::path& saved)
    {
        ScriptedSnapshotPrompts::Script script;
        script.snapshot = [archive](const SnapshotMap& versions) -> std::optional<SnapshotEntry> {
            for (const auto& [date, entry] : versions)
                if (entry.Path == archive)
                    return entry;
            return std::nullopt;
        };
        script.saveLocation = Wx(saved);
        m_snapshotPrompts.SetScript(script);
        SnapshotEngine::Get().ViewSnapshots(Wx(file));
        SnapshotEngine::Get().GetThreadFactory().WaitForAll();
    }

    ScriptedRestorePrompts m_restorePrompts;
    ScopedInstance<RestorePrompts> m_useRestorePrompts{m_restorePrompts};
    ScriptedSnapshotPrompts m_snapshotPrompts;
    ScopedInstance<SnapshotPrompts> m_useSnapshotPrompts{m_snapshotPrompts};
};

TEST_P(FileFactsRoundTripTest, ModesTimesAndLinksComeBack)
{
    const Case& c = GetParam();
    ListDocs(c.kind == Kind::MirrorOnlyChanges);
    WriteFirstTree();
    const auto first = TreeFacts(Docs());
    ASSERT_EQ(first.at("secret"), "folder 0700 " + std::to_string(kBaseTime + 21));
    ASSERT_EQ(first.at("abs-link"), "link 0777 " + std::to_string(kBaseTime + 19) + " -> " + (Docs() / "group.txt").string());

    switch (c.kind) {
    case Kind::Full:
        EXPECT_EQ(Restored("Full", Backup(ActivityType::Full)), first);
        break;
    case Kind::Differential:
    case Kind::Incremental: {
        const bool differential = c.kind == Kind::Differential;
        ASSERT_FALSE(Backup(ActivityType::Full).empty());
        Change(1);
        const wxString changed = Backup(differential ? ActivityType::Differential : ActivityType::Incremental);
        EXPECT_EQ(Restored(differential ? "Differential" : "Incremental", changed), TreeFacts(Docs()));
        break;
    }
    case Kind::Chain:
    case Kind::Snapshot: {
        ASSERT_FALSE(Backup(ActivityType::Full).empty());
        Change(1);
        ASSERT_FALSE(Backup(ActivityType::Differential).empty());
        Change(2);
        ASSERT_FALSE(Backup(ActivityType::Incremental).empty());
        Change(3);
        const wxString last = Backup(ActivityType::Incremental);
        const auto now = TreeFacts(Docs());
        if (c.kind == Kind::Chain) {
            EXPECT_EQ(Restored("Incremental", last), now);
            break;
        }
        for (const char* name : {"run.sh", "private.txt", "group.txt", "notes.txt", "secret/key.txt", "new3/tool"}) {
            SCOPED_TRACE(name);
            const fs::path saved = m_home.Home() / "saved" / name;
            Snapshot(Docs() / name, last, saved);
            ASSERT_TRUE(fs::exists(saved)) << ::testing::PrintToString(m_snapshotPrompts.GetQuestions());
            struct stat info {};
            ASSERT_EQ(::lstat(saved.c_str(), &info), 0);
            EXPECT_EQ(Facts(info) + " " + ReadFile(saved), now.at(name));
        }
        break;
    }
    case Kind::Mirror:
    case Kind::MirrorOnlyChanges: {
        const bool onlyChanges = c.kind == Kind::MirrorOnlyChanges;
        Mirror();
        EXPECT_EQ(TreeFacts(MirrorFolder(onlyChanges)), first);
        // The next run brings each changed fact over.
        Change(1);
        Mirror();
        EXPECT_EQ(TreeFacts(MirrorFolder(onlyChanges)), TreeFacts(Docs()));
        break;
    }
    }
}

// A folder's own changes between backups: its mode changed, emptied, removed, added
// with a mode of its own, added empty.
TEST_P(FileFactsRoundTripTest, FolderChangesBetweenBackupsComeBack)
{
    const Case& c = GetParam();
    if (c.kind != Kind::Differential && c.kind != Kind::Incremental && c.kind != Kind::Chain)
        GTEST_SKIP() << "no change backup";
    ListDocs(false);
    const fs::path docs = Docs();
    WriteWith(docs / "opened" / "a.txt", "a", fs::perms(0644), kBaseTime);
    WriteWith(docs / "emptied" / "b.txt", "b", fs::perms(0644), kBaseTime);
    WriteWith(docs / "removed" / "deep" / "c.txt", "c", fs::perms(0644), kBaseTime);
    fs::permissions(docs / "opened", fs::perms(0700));
    ASSERT_FALSE(Backup(ActivityType::Full).empty());

    fs::permissions(docs / "opened", fs::perms(0755));
    fs::remove(docs / "emptied" / "b.txt");
    fs::remove_all(docs / "removed");
    WriteWith(docs / "added" / "d.txt", "d", fs::perms(0600), kBaseTime + 5);
    fs::permissions(docs / "added", fs::perms(0750));
    fs::create_directories(docs / "added-empty");
    fs::permissions(docs / "added-empty", fs::perms(0711));
    for (const char* folder : {"opened", "emptied", "added", "added-empty"})
        SetTime(docs / folder, kBaseTime + 100);
    SetTime(docs, kBaseTime + 200);
    const auto now = TreeFacts(docs);

    switch (c.kind) {
    case Kind::Differential:
    case Kind::Incremental: {
        const wxString type = c.kind == Kind::Differential ? "Differential" : "Incremental";
        const wxString changed =
            Backup(c.kind == Kind::Differential ? ActivityType::Differential : ActivityType::Incremental);
        EXPECT_EQ(Restored(type, changed), now);
        break;
    }
    case Kind::Chain: {
        ASSERT_FALSE(Backup(ActivityType::Differential).empty());
        fs::permissions(docs / "added", fs::perms(0700));  // a folder added, then changed
        SetTime(docs / "added", kBaseTime + 100);
        const auto later = TreeFacts(docs);
        EXPECT_EQ(Restored("Incremental", Backup(ActivityType::Incremental)), later);
        break;
    }
    default:
        break;
    }
}

// Over a chain of incrementals a file is changed, deleted, added again with other bytes,
// mode and time, and changed again; a link becomes a file and a link again; a folder goes
// and comes back; one file stays as the base left it. The end of every link comes back
// exactly as its tree was.
TEST_P(FileFactsRoundTripTest, FilesGoneAndBackAcrossAChainComeBackAsTheirLastVersion)
{
    const Case& c = GetParam();
    if (c.kind != Kind::Chain)
        GTEST_SKIP() << "a chain only";
    ListDocs(false);
    const fs::path docs = Docs();
    WriteWith(docs / "base-only.txt", "kept from the base", fs::perms(0640), kBaseTime + 1);
    WriteWith(docs / "cycle.txt", "first bytes", fs::perms(0644), kBaseTime + 2);
    WriteWith(docs / "folder" / "inside.txt", std::string(70000, 'f'), fs::perms(0600), kBaseTime + 3);
    LinkWith("cycle.txt", docs / "turns", kBaseTime + 4);
    const std::vector<std::function<void()>> steps = {
        [&] {
            WriteWith(docs / "cycle.txt", "first bytes, then more", fs::perms(0600), kBaseTime + 10);
            fs::remove_all(docs / "folder");
        },
        [&] {
            fs::remove(docs / "cycle.txt");
            fs::remove(docs / "turns");
            WriteWith(docs / "turns", "a file now", fs::perms(0664), kBaseTime + 11);
        },
        [&] {
            WriteWith(docs / "cycle.txt", "other bytes", fs::perms(0755), kBaseTime + 12);
            fs::remove(docs / "turns");
            LinkWith("base-only.txt", docs / "turns", kBaseTime + 13);
            WriteWith(docs / "folder" / "again.txt", "back", fs::perms(0604), kBaseTime + 14);
            SetTime(docs / "folder", kBaseTime + 15);
        },
        [&] { WriteWith(docs / "cycle.txt", "other bytes, and an end", fs::perms(0700), kBaseTime + 16); },
    };
    ASSERT_FALSE(Backup(ActivityType::Full).empty());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("link " + std::to_string(i + 1));
        steps[i]();
        SetTime(docs, kBaseTime + 20 + static_cast<time_t>(i));
        const auto now = TreeFacts(docs);
        ASSERT_EQ(now.at("base-only.txt"), "file 0640 " + std::to_string(kBaseTime + 1) + " kept from the base");
        EXPECT_EQ(Restored("Incremental", Backup(ActivityType::Incremental)), now);
    }
}

// Links to folders stay links through every kind of backup: a link to a folder of the
// tree, one to a folder outside it, a dangling link and a link to a file, with a link
// that becomes a folder and a folder that becomes a link between two backups. Nothing
// is ever read through a link: the outside folder's files are in no restore.
TEST_P(FileFactsRoundTripTest, FolderLinksStayLinksThroughEveryKind)
{
    const Case& c = GetParam();
    ListDocs(c.kind == Kind::MirrorOnlyChanges);
    const fs::path docs = Docs();
    const fs::path outside = m_home.Home() / "outside";
    WriteWith(outside / "o.txt", "outside the source", fs::perms(0644), kBaseTime);
    WriteWith(docs / "dir" / "sub" / "a.txt", "alpha", fs::perms(0640), kBaseTime + 1);
    WriteWith(docs / "dir" / "top.txt", "top", fs::perms(0600), kBaseTime + 2);
    WriteWith(docs / "b.txt", "beta", fs::perms(0644), kBaseTime + 3);
    WriteWith(docs / "turns-link" / "x.txt", "in a folder that becomes a link", fs::perms(0644), kBaseTime + 4);
    LinkWith("dir", docs / "inner", kBaseTime + 5);
    LinkWith(outside, docs / "outside", kBaseTime + 6);
    LinkWith("nowhere", docs / "dangling", kBaseTime + 7);
    LinkWith("b.txt", docs / "file-link", kBaseTime + 8);
    LinkWith("dir/sub", docs / "turns-folder", kBaseTime + 9);
    const auto settle = [&](time_t at) {
        for (const fs::path& folder : {docs / "dir", docs / "dir" / "sub", docs})
            SetTime(folder, at);
    };
    settle(kBaseTime + 10);

    // Each step changes the tree the next backup saves.
    const std::vector<std::function<void(time_t)>> steps = {
        [&](time_t at) {
            WriteWith(docs / "dir" / "sub" / "new1.txt", "new one", fs::perms(0600), at);
            WriteWith(docs / "b.txt", "beta, changed", fs::perms(0644), at + 1);
            fs::remove(docs / "turns-folder");
            WriteWith(docs / "turns-folder" / "y.txt", "a folder now", fs::perms(0640), at + 2);
            SetTime(docs / "turns-folder", at + 3);
            fs::remove_all(docs / "turns-link");
            LinkWith("dir/sub", docs / "turns-link", at + 4);
        },
        [&](time_t at) {
            WriteWith(docs / "dir" / "sub" / "a.txt", "alpha, changed", fs::perms(0644), at);
            WriteWith(outside / "later.txt", "never in a backup", fs::perms(0644), at);
            fs::remove_all(docs / "turns-folder");
            LinkWith("dir", docs / "turns-folder", at + 1);
            fs::remove(docs / "turns-link");
            WriteWith(docs / "turns-link" / "z.txt", "a folder again", fs::perms(0600), at + 2);
            SetTime(docs / "turns-link", at + 3);
        },
        [&](time_t at) {
            LinkWith("dir/sub", docs / "inner", at);
            LinkWith("still-nowhere", docs / "dangling", at + 1);
            WriteWith(docs / "dir" / "top.txt", "top, changed", fs::perms(0600), at + 2);
        },
        [&](time_t at) {
            fs::remove(docs / "file-link");
            LinkWith("dir/sub/a.txt", docs / "file-link2", at);
            fs::remove(docs / "dir" / "sub" / "new1.txt");
        },
    };
    const auto change = [&](std::size_t step) {
        const time_t at = kBaseTime + 1000 * static_cast<time_t>(step + 1);
        steps[step](at);
        settle(at + 100);
    };
    const auto nothingFromOutside = [](const std::map<std::string, std::string>& facts) {
        for (const auto& [name, text] : facts)
            EXPECT_EQ(text.find("outside the source"), std::string::npos) << name;
        EXPECT_EQ(facts.count("outside/o.txt"), 0u);
        EXPECT_EQ(facts.count("inner/sub/a.txt"), 0u);
    };
    const auto first = TreeFacts(docs);
    ASSERT_EQ(first.at("inner"), "link 0777 " + std::to_string(kBaseTime + 5) + " -> dir");
    ASSERT_EQ(first.count("inner/sub/a.txt"), 0u);

    switch (c.kind) {
    case Kind::Full: {
        const wxString full = Backup(ActivityType::Full);
        const auto restored = Restored("Full", full);
        EXPECT_EQ(restored, first);
        nothingFromOutside(restored);
        const TestOutcome tested = Test("Full", full);
        EXPECT_EQ(tested.status, OperationStatus::Successful) << tested.Text();

        // Kept beside an existing folder and merged into the second one, the links are
        // moved in as links.
        fs::remove_all(Chosen());
        WriteFile(Chosen() / "Docs" / "mine.txt", "kept");
        WriteFile(Chosen() / "Docs_2" / "own.txt", "also kept");
        m_restorePrompts.SetScript({Wx(Chosen()), false, false});
        {
            RunLog::Get().Clear();
            FreshManagers<RestoreEngine> run;
            RestoreEngine::Get().RestoreFullBackup(TheJob(), full);
            RestoreEngine::Get().ResetForTesting();
            const std::optional<RestoreResult> result = RestoreEngine::Get().GetLastResult(m_title);
            std::string lines;
            for (const wxString& line : RunLog::Get().Copy(RunKind::Restore, m_title).Lines)
                lines += Utf8(line) + "\n";
            EXPECT_TRUE(result && result->status == OperationStatus::Successful) << lines;
        }
        auto merged = TreeFacts(Chosen() / "Docs_2");
        EXPECT_EQ(merged.count("own.txt"), 1u);
        merged.erase("own.txt");
        for (auto& [name, facts] : merged)
            if (facts.rfind("folder", 0) == 0)
                facts = "folder";  // a folder that was there already keeps its own time
        auto expected = first;
        for (auto& [name, facts] : expected)
            if (facts.rfind("folder", 0) == 0)
                facts = "folder";
        EXPECT_EQ(merged, expected);
        break;
    }
    case Kind::Differential:
    case Kind::Incremental:
    case Kind::Chain: {
        // A chain of five links; a single change backup of either kind otherwise. Each
        // link is restored and tested after the whole chain is made.
        std::vector<ActivityType> kinds{ActivityType::Full};
        if (c.kind == Kind::Chain)
            kinds.insert(kinds.end(), {ActivityType::Differential, ActivityType::Incremental,
                                       ActivityType::Differential, ActivityType::Incremental});
        else
            kinds.push_back(c.kind == Kind::Differential ? ActivityType::Differential : ActivityType::Incremental);
        std::vector<std::pair<wxString, std::map<std::string, std::string>>> links;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (i > 0)
                change(i - 1);
            const wxString path = Backup(kinds[i]);
            ASSERT_FALSE(path.empty()) << "link " << i;
            links.emplace_back(path, TreeFacts(docs));
        }
        for (std::size_t i = links.size(); i-- > 0;) {
            SCOPED_TRACE("link " + std::to_string(i));
            const wxString type = kinds[i] == ActivityType::Full           ? "Full"
                                  : kinds[i] == ActivityType::Differential ? "Differential"
                                                                           : "Incremental";
            const auto restored = Restored(type, links[i].first);
            EXPECT_EQ(restored, links[i].second);
            nothingFromOutside(restored);
            const TestOutcome tested = Test(type, links[i].first);
            EXPECT_EQ(tested.status, OperationStatus::Successful) << tested.Text();
        }
        break;
    }
    case Kind::Snapshot: {
        ASSERT_FALSE(Backup(ActivityType::Full).empty());
        change(0);
        ASSERT_FALSE(Backup(ActivityType::Incremental).empty());
        change(1);
        const wxString last = Backup(ActivityType::Incremental);
        const auto now = TreeFacts(docs);
        // A file behind a link to a folder of the tree is the file the backup holds
        // under its own folder.
        for (const fs::path& file : {docs / "dir" / "sub" / "a.txt", docs / "inner" / "sub" / "a.txt",
                                     docs / "turns-folder" / "sub" / "a.txt"}) {
            SCOPED_TRACE(file.string());
            const fs::path saved = m_home.Home() / "saved" / file.lexically_relative(docs);
            Snapshot(file, last, saved);
            ASSERT_TRUE(fs::exists(saved)) << ::testing::PrintToString(m_snapshotPrompts.GetQuestions());
            EXPECT_EQ(ReadFile(saved), "alpha, changed");
        }
        // A link is saved as the link it was, whatever it leads to.
        for (const char* name : {"file-link", "inner", "dangling"}) {
            SCOPED_TRACE(name);
            const fs::path saved = m_home.Home() / "saved-links" / name;
            Snapshot(docs / name, last, saved);
            ASSERT_TRUE(fs::is_symlink(fs::symlink_status(saved)));
            EXPECT_EQ(fs::read_symlink(saved), fs::read_symlink(docs / name));
        }
        // A file behind a link to a folder outside the sources is in no backup.
        const fs::path saved = m_home.Home() / "saved" / "o.txt";
        Snapshot(docs / "outside" / "o.txt", last, saved);
        EXPECT_FALSE(fs::exists(fs::symlink_status(saved)));
        EXPECT_EQ(TreeFacts(docs), now);
        break;
    }
    case Kind::Mirror:
    case Kind::MirrorOnlyChanges: {
        const bool onlyChanges = c.kind == Kind::MirrorOnlyChanges;
        Mirror();
        EXPECT_EQ(TreeFacts(MirrorFolder(onlyChanges)), first);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i + 2));
            change(i);
            Mirror();
            const auto mirrored = TreeFacts(MirrorFolder(onlyChanges));
            nothingFromOutside(mirrored);
            if (!onlyChanges) {
                EXPECT_EQ(mirrored, TreeFacts(docs));
                continue;
            }
            // A mirror of the changes keeps what was deleted, and with it a folder that
            // turned into a link; everything else is as the source has it.
            for (const auto& [name, facts] : TreeFacts(docs)) {
                if (name.rfind("turns-", 0) == 0)
                    continue;
                const auto found = mirrored.find(name);
                EXPECT_TRUE(found != mirrored.end() && found->second == facts) << name << ": " << facts;
            }
        }
        break;
    }
    }
    // The folder outside the sources is as it was.
    EXPECT_EQ(ReadFile(outside / "o.txt"), "outside the source");
}

namespace {

// A file of `size` bytes holding 4 KiB of data at `at`, the rest a hole.
void WriteSparse(const fs::path& path, off_t size, off_t at, time_t seconds)
{
    fs::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    ASSERT_GE(fd, 0) << path;
    const std::string data = RandomBytes(4096, static_cast<uint32_t>(at));
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), at), 4096);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    SetTime(path, seconds);
}

// The same bytes as `expected`, in no more than a few blocks of disk.
void ExpectSparseCopy(const fs::path& copy, const fs::path& expected)
{
    struct stat info {};
    ASSERT_EQ(::lstat(copy.c_str(), &info), 0) << copy;
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(static_cast<uintmax_t>(info.st_size), fs::file_size(expected));
    EXPECT_LE(static_cast<uint64_t>(info.st_blocks) * 512, 1u << 20) << copy;
    const ToolResult compared = RunTool({"cmp", copy.string(), expected.string()});
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
}

}  // namespace

// A sparse file (a disk image holding little data) comes back with its holes from every
// kind of restore, a snapshot and a mirror: the same bytes, and no disk for its zeros.
TEST_P(FileFactsRoundTripTest, SparseFilesComeBackSparse)
{
    const Case& c = GetParam();
    if (c.kind == Kind::MirrorOnlyChanges || c.kind == Kind::Differential)
        GTEST_SKIP() << "the same path as another case";
    ListDocs(false);
    const fs::path docs = Docs();
    constexpr off_t kSize = off_t{64} << 20;
    WriteWith(docs / "notes.txt", "notes", fs::perms(0644), kBaseTime);
    // In the full backup: the base file; in a change backup: one added later.
    WriteSparse(docs / "base.img", kSize, kSize / 2, kBaseTime + 1);
    switch (c.kind) {
    case Kind::Full:
        Restored("Full", Backup(ActivityType::Full));
        ExpectSparseCopy(Chosen() / "Docs" / "base.img", docs / "base.img");
        break;
    case Kind::Incremental:
    case Kind::Chain:
    case Kind::Snapshot: {
        ASSERT_FALSE(Backup(ActivityType::Full).empty());
        WriteSparse(docs / "images" / "added.img", kSize, 4096, kBaseTime + 2);
        wxString last = Backup(c.kind == Kind::Chain ? ActivityType::Differential : ActivityType::Incremental);
        if (c.kind == Kind::Chain) {
            WriteWith(docs / "notes.txt", "notes, changed", fs::perms(0644), kBaseTime + 3);
            last = Backup(ActivityType::Incremental);
        }
        if (c.kind == Kind::Snapshot) {
            for (const char* name : {"base.img", "images/added.img"}) {
                SCOPED_TRACE(name);
                const fs::path saved = m_home.Home() / "saved" / name;
                Snapshot(docs / name, last, saved);
                ExpectSparseCopy(saved, docs / name);
            }
            break;
        }
        const auto facts = Restored("Incremental", last);
        EXPECT_EQ(facts.at("notes.txt"), TreeFacts(docs).at("notes.txt"));
        ExpectSparseCopy(Chosen() / "Docs" / "base.img", docs / "base.img");
        ExpectSparseCopy(Chosen() / "Docs" / "images" / "added.img", docs / "images" / "added.img");
        break;
    }
    case Kind::Mirror:
        Mirror();
        ExpectSparseCopy(MirrorFolder(false) / "base.img", docs / "base.img");
        break;
    default:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FileFactsRoundTripTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
