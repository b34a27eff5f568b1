// Mirror backups end to end (MirrorFileCollector, MirrorCopier and the mirror worker),
// and the copier's one-read copy and compare.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/MirrorCopier.h"
#include "core/common/Crc32.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/core/backup/EngineTestSupport.h"

namespace {

class MirrorBackupTest : public EngineFixture {
protected:
    Job MirrorJob(bool onlyChanges = false, bool keepMultiple = false)
    {
        Job job;
        job.Title = "Mirror";
        job.AddSource(SourceKind::Folder, WxFolder(m_source));
        job.BackupLocation = WxFolder(m_destination);
        if (onlyChanges || keepMultiple) {
            BackupSchedule schedule;
            schedule.ScheduleType = 3;
            schedule.Enabled = true;
            schedule.DailyBackupOption = true;
            schedule.MirrorOnlyChanges = onlyChanges;
            schedule.KeepMultipleMirrorBackups = keepMultiple;
            job.BackupSchedules.push_back(schedule);
        }
        return job;
    }

    // Runs the job's mirror backup on a fresh run log.
    BackupOutcome Run(const Job& job)
    {
        RunLog::Get().Clear();
        if (!m_listed) {
            m_job = ListJob(job);
            m_listed = true;
        }
        Job copy = m_job;
        const std::shared_future<BackupOutcome> result = BackupEngine::Get().CreateMirrorBackup(copy);
        WaitForEngine();
        return result.get();
    }

    // Starts a case of a table afresh: no job listed, no mirror, no source.
    void StartCase()
    {
        JobManager::Get().Reset();
        m_listed = false;
        fs::remove_all(m_destination);
        fs::remove_all(m_source);
    }

    fs::path Folder(const std::string& name) const { return m_destination / "Harbell" / "Mirror" / name; }
    std::vector<std::string> Summary() const { return Texts(RunLog::Get().Copy(RunKind::Backup, "Mirror").Summary); }
    std::vector<std::string> Catalogue() const
    {
        std::vector<std::string> out;
        for (const auto& [date, entry] : JobManager::Get().GetJob("Mirror").Backups)
            out.push_back(entry.Type.utf8_string() + " " + entry.Path.utf8_string() + " " + std::to_string(entry.Size));
        return out;
    }
    // The mirror's information file lists every tree file with a matching checksum.
    void ExpectInfoFile(const fs::path& mirror, size_t files)
    {
        const std::vector<std::string> lines = InfoLines(ReadFile(mirror / ".harbellinfo"), mirror);
        EXPECT_TRUE(HasLine(lines, "BackupType Type=Mirror"));
        size_t checked = 0;
        for (const std::string& line : lines)
            if (line.rfind("File ", 0) == 0) {
                EXPECT_TRUE(line.ends_with("crc=ok")) << line;
                ++checked;
            }
        EXPECT_EQ(checked, files);
    }
    static uint64_t TreeSize(const fs::path& folder)
    {
        uint64_t size = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                size += entry.file_size();
        return size;
    }

    fs::path m_source = m_home.Home() / "src";
    fs::path m_destination = m_home.Home() / "dest";
    Job m_job;
    bool m_listed = false;
};

const TestTree kTree = {{"a.txt", "alpha"}, {"empty", ""}, {"Sub/b.bin", RandomBytes(1300000, 5)}, {"Ünï/c.txt", "c"}};

TEST_F(MirrorBackupTest, BasicMirrorIsRebuiltAtEveryRun)
{
    WriteTree(m_source, kTree);
    Run(MirrorJob());
    const fs::path basic = Folder("Mirror Backup - Basic Mirror");
    TestTree expected = kTree;
    ExpectInfoFile(basic, kTree.size());
    fs::remove(basic / ".harbellinfo");
    ExpectTree(basic, expected);
    EXPECT_TRUE(HasLine(RunLines("Mirror"), "Search complete. Found 4 files."));  // the user's, not the information file
    EXPECT_TRUE(HasLine(RunLines("Mirror"), "Mirror backup completed successfully."));
    EXPECT_TRUE(HasLine(Summary(), "Number of files mirrored: 4."));

    // A file deleted from the source is gone from the next basic mirror; nothing else is left beside it.
    fs::remove(m_source / "a.txt");
    expected.erase("a.txt");
    const BackupOutcome outcome = Run(MirrorJob());
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
    EXPECT_EQ(outcome.warnings, 0);
    ExpectInfoFile(basic, expected.size());
    EXPECT_EQ(Catalogue(), (std::vector<std::string>{"Mirror " + basic.string() + "/ " + std::to_string(TreeSize(basic))}));
    fs::remove(basic / ".harbellinfo");
    ExpectTree(basic, expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder("")), fs::directory_iterator()), 1);
    ExpectTree(m_source, expected);  // sources untouched, no information file left there
}

TEST_F(MirrorBackupTest, OnlyChangesCopiesNewAndChangedFilesAndKeepsDeletedOnes)
{
    WriteTree(m_source, kTree);
    Job job = MirrorJob(true, false);
    job.UseVss = true;  // the information file is then not copied, so an unchanged run copies nothing
    Run(job);
    const fs::path mirror = Folder("Mirror Backup - Only Changes");
    EXPECT_TRUE(HasLine(RunLines("Mirror"), "Base mirror doesn't exist, creating it."));
    ExpectTree(mirror, kTree);

    Run(job);
    EXPECT_TRUE(HasLine(RunLines("Mirror"), "No changes to files to mirror."));
    EXPECT_EQ(CountLinesStartingWith(RunLines("Mirror"), "File mirrored:"), 0);

    // Same size, other bytes; a new file; a deleted file.
    WriteFile(m_source / "a.txt", "ALPHA");
    WriteFile(m_source / "new.txt", "new");
    fs::remove(m_source / "empty");
    Run(job);
    const std::vector<std::string> lines = RunLines("Mirror");
    EXPECT_TRUE(HasLine(lines, "File mirrored: a.txt"));
    EXPECT_TRUE(HasLine(lines, "File mirrored: new.txt"));
    EXPECT_EQ(CountLinesStartingWith(lines, "File mirrored:"), 2);
    TestTree expected = kTree;
    expected["a.txt"] = "ALPHA";
    expected["new.txt"] = "new";
    ExpectTree(mirror, expected);  // "empty" stays
    EXPECT_EQ(Catalogue(), (std::vector<std::string>{"Mirror " + mirror.string() + "/ " + std::to_string(TreeSize(mirror))}));
}

// Files are compared and copied on several threads in batches; what is reported, and
// the information file, keep the walk's order across batch borders.
TEST_F(MirrorBackupTest, OnlyChangesOverManyFilesReportsInOrderAndCopiesExactlyTheChanged)
{
    // More files than the comparing threads take at once, so the walk also waits for them.
    constexpr int kFiles = 12000;
    TestTree tree;
    for (int i = 0; i < kFiles; ++i)
        tree[wxString::Format("d%03d/f%05d.txt", i / 100, i).utf8_string()] = "content " + std::to_string(i);
    WriteTree(m_source, tree);
    const Job job = MirrorJob(true, false);
    Run(job);
    const fs::path mirror = Folder("Mirror Backup - Only Changes");
    ExpectInfoFile(mirror, tree.size());
    EXPECT_EQ(CountLinesStartingWith(RunLines("Mirror"), "File mirrored:"), kFiles + 1);

    std::set<std::string> edited;
    for (int i : {5, 511, 512, 513, 1024, 1299, 6000, 10240, kFiles - 1}) {
        const std::string name = wxString::Format("d%03d/f%05d.txt", i / 100, i).utf8_string();
        std::string& content = tree[name];
        content[0] = 'C';  // same size, other bytes
        WriteFile(m_source / name, content);
        edited.insert(name);
    }
    Run(job);
    // Expected: the edited files in the order of the information file (the walk's order).
    std::vector<std::string> changed;
    for (const std::string& line : InfoLines(ReadFile(mirror / ".harbellinfo"), mirror))
        for (const std::string& name : edited) {
            std::string stored = name;  // the information file separates with backslashes
            std::replace(stored.begin(), stored.end(), '/', '\\');
            if (line.rfind("File name=" + stored + " ", 0) == 0)
                changed.push_back("File mirrored: " + name);
        }
    ASSERT_EQ(changed.size(), edited.size());
    changed.push_back("File mirrored: .harbellinfo");
    std::vector<std::string> mirrored;
    for (const std::string& line : RunLines("Mirror"))
        if (line.rfind("File mirrored:", 0) == 0)
            mirrored.push_back(line);
    EXPECT_EQ(mirrored, changed);
    ExpectInfoFile(mirror, tree.size());
    fs::remove(mirror / ".harbellinfo");
    ExpectTree(mirror, tree);
}

TEST_F(MirrorBackupTest, OnlyChangesCopiesTheInformationFileWhenShadowCopiesAreOff)
{
    WriteTree(m_source, kTree);
    Run(MirrorJob(true, false));
    Run(MirrorJob(true, false));
    EXPECT_FALSE(HasLine(RunLines("Mirror"), "No changes to files to mirror."));
    EXPECT_TRUE(HasLine(RunLines("Mirror"), "File mirrored: .harbellinfo"));
    ExpectInfoFile(Folder("Mirror Backup - Only Changes"), kTree.size());
}

TEST_F(MirrorBackupTest, BothOptionsUpdateOnlyChangesAndRecordTheTimestampedFolder)
{
    WriteTree(m_source, kTree);
    Run(MirrorJob(true, true));
    const fs::path stamped = Folder("Mirror Backup - 15-12-2026-19-53-13");
    const fs::path changes = Folder("Mirror Backup - Only Changes");
    ExpectInfoFile(stamped, kTree.size());
    ExpectInfoFile(changes, kTree.size());
    EXPECT_EQ(Catalogue(), (std::vector<std::string>{"Mirror " + stamped.string() + "/ " + std::to_string(TreeSize(stamped))}));
    fs::remove(stamped / ".harbellinfo");
    ExpectTree(stamped, kTree);
}

TEST_F(MirrorBackupTest, UnreadableFileEndsWithWarnings)
{
    WriteTree(m_source, kTree);
    WriteUnreadableFile(m_source / "Sub" / "lost");
    BackupOutcome outcome;
    {
        ScopedNoPermissionOverride asAnyUser;
        outcome = Run(MirrorJob());
    }
    EXPECT_EQ(CountLinesStartingWith(RunLines("Mirror"), "Warning: File not mirrored: \"Sub/lost\"."), 1);
    EXPECT_TRUE(HasLine(Summary(), "Files that could not be mirrored: 1."));
    // Completed with warnings: the mirror is made and recorded, one file left out.
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
    EXPECT_GT(outcome.warnings, 0);
    const fs::path basic = Folder("Mirror Backup - Basic Mirror");
    ExpectInfoFile(basic, kTree.size());  // no File element for the lost file
    EXPECT_FALSE(fs::exists(basic / "Sub" / "lost"));
}

TEST_F(MirrorBackupTest, SeveralSourcesLandBelowTheirNamesAndNeverOverwriteEachOther)
{
    WriteTree(m_home.Home() / "one" / "Data", {{"x.txt", "first"}});
    WriteTree(m_home.Home() / "two" / "Data", {{"x.txt", "second"}, {"y.txt", "only here"}});
    WriteFile(m_home.Home() / "notes.txt", "notes");
    Job job;
    job.Title = "Mirror";
    job.AddSource(SourceKind::Folder, WxFolder(m_home.Home() / "one" / "Data"));
    job.AddSource(SourceKind::Folder, WxFolder(m_home.Home() / "two" / "Data"));
    job.AddSource(SourceKind::File, Wx(m_home.Home() / "notes.txt"));
    // A file source of the name another file source has: the first one stays.
    WriteFile(m_home.Home() / "other" / "notes.txt", "other notes");
    job.AddSource(SourceKind::File, Wx(m_home.Home() / "other" / "notes.txt"));
    job.BackupLocation = WxFolder(m_destination);
    const BackupOutcome outcome = Run(job);
    const fs::path basic = Folder("Mirror Backup - Basic Mirror");
    ExpectInfoFile(basic, 3);
    fs::remove(basic / ".harbellinfo");
    ExpectTree(basic, {{"Data/x.txt", "first"}, {"Data/y.txt", "only here"}, {"notes.txt", "notes"}});
    EXPECT_EQ(CountLinesStartingWith(RunLines("Mirror"), "Warning: File not mirrored: \"Data/x.txt\"."), 1);
    EXPECT_EQ(CountLinesStartingWith(RunLines("Mirror"), "Warning: File not mirrored: \"notes.txt\"."), 1);
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
    EXPECT_GT(outcome.warnings, 0);
}

TEST_F(MirrorBackupTest, BasicMirrorIsReplacedOnlyWhenTheNewOneIsComplete)
{
    // A destination so deep that one source file's mirror path is longer than the
    // system allows, while its source path is not: that copy cannot be written.
    std::string deep;
    for (int i = 0; i < 6; ++i)
        deep += std::string(200, 'd' + i) + "/";
    m_destination = m_home.Home() / deep;
    fs::create_directories(m_destination);
    WriteTree(m_source, kTree);
    Run(MirrorJob());
    const fs::path basic = Folder("Mirror Backup - Basic Mirror");
    ExpectInfoFile(basic, kTree.size());

    std::string longRelative;
    for (int i = 0; i < 15; ++i)
        longRelative += std::string(200, 'a' + i) + "/";
    WriteFile(m_source / (longRelative + "f"), "too deep for the mirror");
    WriteFile(m_source / "a.txt", "changed");
    const BackupOutcome outcome = Run(MirrorJob());

    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_TRUE(outcome.archive.empty());
    EXPECT_EQ(CountLinesStartingWith(RunLines("Mirror"), "Error: The mirror could not be completed."), 1);
    EXPECT_EQ(ReadFile(basic / "a.txt"), "alpha");  // the previous mirror is intact
    ExpectInfoFile(basic, kTree.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder("")), fs::directory_iterator()), 1);  // no partial folder
    EXPECT_EQ(JobManager::Get().GetJob("Mirror").Backups.size(), 1u);  // only the first run
}

// A file of a folder the mirror already holds, whose mirror path would be longer than the
// system allows a path to be: reported, and nothing is written beside its folder's files.
TEST_F(MirrorBackupTest, OnlyChangesNeverWritesAFileWhoseMirrorPathIsTooLong)
{
    const std::string mirrorTail = "/Harbell/Mirror/Mirror Backup - Only Changes/F/";
    std::string deep;
    while (m_destination.string().size() + deep.size() + mirrorTail.size() + 255 < PATH_MAX)
        deep += std::string(200, static_cast<char>('d' + deep.size() / 201)) + "/";
    m_destination = m_home.Home() / deep;
    fs::create_directories(m_destination);
    WriteTree(m_source, {{"F/a.txt", "alpha"}});
    const Job job = MirrorJob(true);
    ASSERT_EQ(Run(job).status, OperationStatus::Successful);
    const fs::path folder = Folder("Mirror Backup - Only Changes") / "F";
    ASSERT_TRUE(fs::is_regular_file(folder / "a.txt"));

    const std::string name(PATH_MAX - (folder.string().size() + 1), 'n');
    ASSERT_LE(name.size(), 255u);
    WriteFile(m_source / "F" / name, "too long for the mirror");
    const BackupOutcome outcome = Run(job);
    EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
    EXPECT_EQ(CountLinesStartingWith(RunLines("Mirror"), "Warning: File not mirrored: \"F/" + name + "\"."), 1);
    std::vector<std::string> held;
    for (const auto& entry : fs::directory_iterator(folder))
        held.push_back(entry.path().filename().string());
    EXPECT_EQ(held, std::vector<std::string>{"a.txt"});
}

// Links planted inside the destination, pointing outside it: the mirror replaces each
// link by its own folder or file and never writes through it.
TEST_F(MirrorBackupTest, LinksPlantedInTheMirrorAreReplacedNeverWrittenThrough)
{
    struct Case {
        const char* title;
        bool onlyChanges;
        bool mirrorFirst;  // plant the link after a first run made the mirror
        const char* link;  // below the mirror folders, pointing at the outside folder or its file
        const char* to;    // "folder" or "file"
    };
    const Case kCases[] = {
        {"only-changes folder is a link", true, false, "Mirror Backup - Only Changes", "folder"},
        {"subfolder is a link", true, true, "Mirror Backup - Only Changes/Sub", "folder"},
        {"file is a link to other bytes", true, true, "Mirror Backup - Only Changes/a.txt", "file"},
        {"file is a link to the same bytes", true, true, "Mirror Backup - Only Changes/a.txt", "same"},
        {"basic mirror folder is a link", false, false, "Mirror Backup - Basic Mirror", "folder"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        StartCase();
        const fs::path outside = m_home.Home() / "outside";
        fs::remove_all(outside);
        const TestTree outsideTree{{"a.txt", std::string(c.to) == "same" ? "alpha" : "outside"},
                                   {"b.bin", "outside"}};
        WriteTree(outside, outsideTree);
        WriteTree(m_source, kTree);
        const Job job = MirrorJob(c.onlyChanges);
        const fs::path linkPath = Folder(c.link);
        fs::create_directories(Folder(""));
        if (c.mirrorFirst) {
            Run(job);
            fs::remove_all(linkPath);
        }
        if (std::string(c.to) == "folder")
            fs::create_directory_symlink(outside, linkPath);
        else
            fs::create_symlink(outside / "a.txt", linkPath);
        WriteFile(m_source / "Sub" / "b.bin", "changed");  // a write into the linked folder's place

        const BackupOutcome outcome = Run(job);
        EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
        ExpectTree(outside, outsideTree);
        const fs::path mirror = Folder(c.onlyChanges ? "Mirror Backup - Only Changes" : "Mirror Backup - Basic Mirror");
        EXPECT_FALSE(fs::is_symlink(linkPath));
        EXPECT_FALSE(fs::is_symlink(mirror / "a.txt"));
        TestTree expected = kTree;
        expected["Sub/b.bin"] = "changed";
        fs::remove(mirror / ".harbellinfo");
        ExpectTree(mirror, expected);
    }
}

TEST_F(MirrorBackupTest, FolderTimesAndModesAreNeverSetThroughALinkInTheMirror)
{
    // Source folders that hold no file are not made in the mirror; a link planted in
    // their place, or on the way to a deeper one, must not lead the folder facts outside.
    WriteTree(m_source, kTree);
    fs::create_directories(m_source / "Bare" / "Inner");
    fs::create_directories(m_source / "Sub" / "Deep" / "Inner");
    for (const fs::path& folder : {m_source / "Bare" / "Inner", m_source / "Sub" / "Deep" / "Inner"})
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const Job job = MirrorJob(true);
    ASSERT_EQ(Run(job).status, OperationStatus::Successful);

    const fs::path outside = m_home.Home() / "outside";
    fs::create_directories(outside / "Inner");
    fs::permissions(outside / "Inner", fs::perms::all, fs::perm_options::replace);
    const auto planted = fs::file_time_type::clock::now() - std::chrono::hours(240);
    fs::last_write_time(outside / "Inner", planted);
    const fs::path mirror = Folder("Mirror Backup - Only Changes");
    fs::remove_all(mirror / "Bare");
    fs::create_directory_symlink(outside, mirror / "Bare");
    fs::remove_all(mirror / "Sub" / "Deep");
    fs::create_directory_symlink(outside, mirror / "Sub" / "Deep");
    ASSERT_EQ(Run(job).status, OperationStatus::Successful);

    EXPECT_EQ(fs::status(outside / "Inner").permissions(), fs::perms::all);
    EXPECT_EQ(fs::last_write_time(outside / "Inner"), planted);
    // They hold no mirrored file, so they are left as they are.
    EXPECT_TRUE(fs::is_symlink(mirror / "Bare"));
    EXPECT_TRUE(fs::is_symlink(mirror / "Sub" / "Deep"));
    EXPECT_EQ(ReadFile(mirror / "Sub" / "b.bin"), kTree.at("Sub/b.bin"));
}

// What a mirror holds at `path`: kind, and for files their mode, time and bytes, for
// links their target and time (links are never followed).
std::string Describe(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "missing";
    const std::string time = std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode))
        return "link " + fs::read_symlink(path).string() + " " + std::to_string(info.st_mtim.tv_sec);
    if (S_ISDIR(info.st_mode))
        return "folder";
    return "file " + std::to_string(info.st_mode & 07777) + " " + time + " " + ReadFile(path);
}

// Files and links below `root`, links not followed.
std::size_t ReadTreeCount(const fs::path& root)
{
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        count += entry.is_symlink() || !entry.is_directory() ? 1 : 0;
    return count;
}

// The source changes between two runs of an "Only Changes" mirror in ways where the kind
// of an entry changes, or only its bytes, time or mode do; each change is found however
// the work of the run is ordered, and the mirror keeps what it cannot replace.
TEST_F(MirrorBackupTest, OnlyChangesFollowsEntriesThatChangeTheirKind)
{
    struct Case {
        const char* title;
        std::function<void(const fs::path& source)> change;
        std::vector<std::string> asSource;  // entries the mirror holds as the source does afterwards
        std::vector<std::string> kept;      // entries the mirror keeps as the first run made them
        std::vector<std::string> warned;    // files reported as not mirrored
        bool links = false;                 // the source holds a link afterwards
    };
    const Case kCases[] = {
        {"folder replaced by a file of the same name",
         [](const fs::path& source) {
             fs::remove_all(source / "Sub");
             WriteFile(source / "Sub", "now a file");
         },
         {"a.txt", "Ünï/c.txt"}, {"Sub", "Sub/b.bin"}, {"Sub"}},
        {"file replaced by a folder of the same name",
         [](const fs::path& source) {
             fs::remove(source / "a.txt");
             WriteFile(source / "a.txt" / "inner.txt", "inside");
         },
         {"Sub/b.bin", "empty"}, {"a.txt"}, {"a.txt/inner.txt"}},
        {"file replaced by a link to a folder",
         [](const fs::path& source) {
             fs::remove(source / "a.txt");
             fs::create_directory_symlink("Sub", source / "a.txt");
         },
         {"a.txt", "Sub/b.bin"}, {}, {}, true},
        {"link to a folder added",
         [](const fs::path& source) { fs::create_directory_symlink("Sub", source / "Link"); },
         {"Link", "a.txt", "Sub/b.bin"}, {}, {}, true},
        {"folder replaced by a link to a folder",
         [](const fs::path& source) {
             fs::remove_all(source / "Sub");
             fs::create_directory_symlink("Ünï", source / "Sub");
         },
         {"a.txt", "Ünï/c.txt"}, {"Sub", "Sub/b.bin"}, {"Sub"}, true},
        {"same size and time, other bytes",
         [](const fs::path& source) {
             const auto time = fs::last_write_time(source / "Sub" / "b.bin");
             std::string content = ReadFile(source / "Sub" / "b.bin");
             content[content.size() / 2] ^= 1;
             WriteFile(source / "Sub" / "b.bin", content);
             fs::last_write_time(source / "Sub" / "b.bin", time);
         },
         {"Sub/b.bin", "a.txt"}, {}, {}},
        {"only the mode changed",
         [](const fs::path& source) {
             fs::permissions(source / "a.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                             fs::perm_options::replace);
         },
         {"a.txt", "Sub/b.bin"}, {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        StartCase();
        WriteTree(m_source, kTree);
        const Job job = MirrorJob(true);
        ASSERT_EQ(Run(job).status, OperationStatus::Successful);
        const fs::path mirror = Folder("Mirror Backup - Only Changes");
        std::map<std::string, std::string> before;
        for (const std::string& entry : c.kept)
            before[entry] = Describe(mirror / entry);

        c.change(m_source);
        const BackupOutcome outcome = Run(job);
        EXPECT_EQ(outcome.status, OperationStatus::Successful) << outcome.message;
        EXPECT_EQ(outcome.warnings, static_cast<int>(c.warned.size()));
        for (const std::string& entry : c.asSource)
            EXPECT_EQ(Describe(mirror / entry), Describe(m_source / entry)) << entry;
        for (const std::string& entry : c.kept)
            EXPECT_EQ(Describe(mirror / entry), before[entry]) << entry;
        const std::vector<std::string> lines = RunLines("Mirror");
        for (const std::string& file : c.warned)
            EXPECT_EQ(CountLinesStartingWith(lines, "Warning: File not mirrored: \"" + file + "\"."), 1) << file;
        EXPECT_EQ(CountLinesStartingWith(lines, "Warning:"), static_cast<int>(c.warned.size()));
        // A File element for each source file mirrored, its checksum checked where no link stands.
        const std::string info = ReadFile(mirror / ".harbellinfo");
        std::size_t elements = 0;
        for (std::size_t at = info.find("<File "); at != std::string::npos; at = info.find("<File ", at + 1))
            ++elements;
        EXPECT_EQ(elements, ReadTreeCount(m_source) - c.warned.size());
        if (!c.links)
            ExpectInfoFile(mirror, elements);
    }
}

TEST(MirrorFileCopyTest, CopyAndCompareReadOnceAndComputeTheChecksum)
{
    TempDir temp;
    const std::string content = RandomBytes(2500000, 9);
    WriteFile(temp / "src", content);
    fs::permissions(temp / "src", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Crc32 crc;
    crc.Update(content.data(), content.size());

    const FileCopyOutcome copied = CopyFileWithChecksum(Wx(temp / "src"), Wx(temp / "a" / "b" / "dst"));
    ASSERT_TRUE(copied.Ok()) << copied.reason.utf8_string();
    EXPECT_EQ(copied.crc, crc.GetValue());
    EXPECT_EQ(copied.size, content.size());
    EXPECT_EQ(ReadFile(temp / "a" / "b" / "dst"), content);
    EXPECT_EQ(fs::status(temp / "a" / "b" / "dst").permissions(), fs::status(temp / "src").permissions());
    EXPECT_EQ(fs::last_write_time(temp / "a" / "b" / "dst"), fs::last_write_time(temp / "src"));

    bool identical = false;
    FileCopyOutcome compared = CompareWithChecksum(Wx(temp / "src"), Wx(temp / "a" / "b" / "dst"), identical);
    EXPECT_TRUE(compared.Ok());
    EXPECT_TRUE(identical);
    EXPECT_EQ(compared.crc, crc.GetValue());

    std::string changed = content;
    changed[content.size() - 1] ^= 1;  // same size, last byte differs
    WriteFile(temp / "a" / "b" / "dst", changed);
    compared = CompareWithChecksum(Wx(temp / "src"), Wx(temp / "a" / "b" / "dst"), identical);
    EXPECT_TRUE(compared.Ok());
    EXPECT_FALSE(identical);
    compared = CompareWithChecksum(Wx(temp / "src"), Wx(temp / "missing"), identical);
    EXPECT_TRUE(compared.Ok());
    EXPECT_FALSE(identical);

    EXPECT_EQ(CopyFileWithChecksum(Wx(temp / "none"), Wx(temp / "x")).error, FileCopyError::Source);
    EXPECT_FALSE(fs::exists(temp / "x"));
    // A target that is a folder: the source was read, the target could not be replaced.
    fs::create_directories(temp / "folder" / "inside");
    EXPECT_EQ(CopyFileWithChecksum(Wx(temp / "src"), Wx(temp / "folder")).error, FileCopyError::Target);
    for (const auto& entry : fs::directory_iterator(temp / "folder"))
        EXPECT_EQ(entry.path().filename(), "inside");  // no partial file left
}

}  // namespace

// The packed file list gives back every file exactly as listed: files of one source and of
// several, a path that does not end in its relative name, names beyond ASCII, and a name
// UTF-8 cannot hold.
TEST(MirrorFilesTest, FilesComeBackAsListed)
{
    wxString lone = wxString::FromUTF8("odd-");
    lone += wxUniChar(0xD800);  // a lone surrogate: no UTF-8 form
    const std::vector<MirrorFile> listed = {
        {"/home/anna/Data/a.txt", "Data/a.txt"},
        {"/home/anna/Data/Sub/b.bin", "Data/Sub/b.bin"},
        {wxString::FromUTF8("/home/anna/Data/Ünï/c.txt"), wxString::FromUTF8("Data/Ünï/c.txt")},
        {"/srv/two/Data/y.txt", "Data/y.txt"},
        {"/home/anna/Data/d.txt", "Data/d.txt"},
        {"/home/anna/notes.txt", "notes.txt"},
        {"/elsewhere/renamed.txt", "notes copy.txt"},
        {"/home/anna/Data/" + lone, "Data/" + lone},
        {"/home/anna/Data/e.txt", "Data/e.txt"},
        {"/", ""},
    };
    MirrorFiles files;
    for (const MirrorFile& file : listed)
        files.push_back(file);
    ASSERT_EQ(files.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        const MirrorFile file = files[i];
        EXPECT_TRUE(file.path == listed[i].path) << file.path.utf8_string();
        EXPECT_TRUE(file.relative == listed[i].relative) << file.relative.utf8_string();
        EXPECT_TRUE(files.Relative(i) == listed[i].relative);
    }
}

// Read back in batches that start anywhere, across the places the list keeps, past its
// end and one by one, the files come back as listed, in order.
TEST(MirrorFilesTest, BatchesReadFromAnyPlaceComeBackInOrder)
{
    std::vector<MirrorFile> listed;
    for (int i = 0; i < 1000; ++i) {
        const wxString folder = wxString::Format("Data/%d", i / 7);
        const wxString name = i % 5 == 0 ? wxString::FromUTF8("Ünï-") << i : wxString::Format("f%d.txt", i);
        const wxString start = i < 600 ? "/home/anna/" : "/srv/two/";
        listed.push_back({start + folder + "/" + name, folder + "/" + name});
    }
    MirrorFiles files;
    for (const MirrorFile& file : listed)
        files.push_back(file);
    ASSERT_EQ(files.size(), listed.size());
    const struct {
        std::size_t begin;
        std::size_t end;
    } ranges[] = {{0, 512}, {255, 257}, {256, 768}, {300, 301}, {511, 1000}, {900, 5000}, {999, 1000}, {1000, 1200}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.begin);
        std::vector<MirrorFile> batch;
        ASSERT_TRUE(files.Read(range.begin, range.end, batch));
        ASSERT_EQ(batch.size(), std::min<std::size_t>(range.end, listed.size()) - std::min(range.begin, listed.size()));
        for (std::size_t i = 0; i < batch.size(); ++i) {
            EXPECT_TRUE(batch[i].path == listed[range.begin + i].path) << batch[i].path.utf8_string();
            EXPECT_TRUE(batch[i].relative == listed[range.begin + i].relative);
        }
    }
    EXPECT_TRUE(files[777].path == listed[777].path);
}
