#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/SourceScanner.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/support/FreshManagers.h"

namespace {

// The job's backup run, which the test reads by the job's title.
::Run& RunOf(const Job& job)
{
    return *RunLog::Get().Find(RunKind::Backup, job.Title);
}

// Records what passed the filters.
class RecordingScanner final : public SourceScanner {
public:
    using SourceScanner::SourceScanner;
    void ReadAhead(unsigned threads = 0, std::size_t items = 0) { ReadFoldersAhead(threads, items); }
    void ShowBar(int expected) { ShowProgress(expected); }
    std::vector<std::string> accepted;  // relative paths, walk order
    std::vector<int64_t> sizes;
    std::vector<std::string> folders;  // every folder found, walk order
    std::vector<std::string> walked;   // every folder walked (AcceptFolder), walk order
    std::vector<std::string> walkedFacts;  // of each of those: "mode mtime" as the walk gave them, or "none"
    std::function<void(const std::string&)> onFile;  // called with each accepted file

protected:
    void FolderFound(const wxString& relative) override { folders.push_back(relative.utf8_string()); }
    void AcceptFolder(const wxString& relative, const wxString&) override
    {
        walked.push_back(relative.utf8_string());
        const std::optional<ZipEntryFacts>& facts = WalkFacts();
        walkedFacts.push_back(facts ? FactsText(facts->mode, facts->mtime.value_or(-1)) : "none");
    }
    void AcceptFile(const wxString&, const wxString& relative, int64_t size) override
    {
        accepted.push_back(relative.utf8_string());
        sizes.push_back(size);
        if (onFile)
            onFile(relative.utf8_string());
    }
    wxString ProblemFormat() const override { return "Problem: \"%s\". %s"; }

public:
    static std::string FactsText(uint32_t mode, int64_t mtime)
    {
        return std::to_string(mode) + " " + std::to_string(mtime);
    }
};

std::set<std::string> AsSet(const std::vector<std::string>& items)
{
    return {items.begin(), items.end()};
}

class SourceScannerTest : public ::testing::Test {
protected:
    Job SingleFolderJob()
    {
        Job job;
        job.Title = "Scan";
        job.AddSource(SourceKind::Folder, WxFolder(m_source));
        return job;
    }
    wxString Under(const std::string& relative) const { return Wx(m_source / relative); }

    TempDir m_temp;
    fs::path m_source = m_temp / "src";
    FreshManagers<RunLog> m_managers;
};

TEST_F(SourceScannerTest, FilterTable)
{
    constexpr size_t kMiB = 1048576;
    WriteTree(m_source, {{"exact-1MiB.bin", std::string(kMiB, 'x')},
                         {"below-1MiB.bin", std::string(kMiB - 1, 'x')},
                         {"above-1MiB.bin", std::string(kMiB + 1, 'x')},
                         {"empty.txt", ""},
                         {"a.jpg", "j"},
                         {"b.JPG", "J"},
                         {"README", "r"},
                         {"x.tmp", "t"},
                         {"y.TMP", "T"},
                         {"b", "bee"},
                         {"ab", "a-bee"},
                         {"sub/b", "deep bee"}});

    struct Case {
        const char* name;
        uint64_t lessThan;
        uint64_t greaterThan;
        const char* included;
        const char* excluded;
        std::vector<std::string> excludedFiles;  // relative to the source
        std::set<std::string> accepted;
        const char* line;  // one line that must be there, or empty
    };
    const std::set<std::string> all = {"exact-1MiB.bin", "below-1MiB.bin", "above-1MiB.bin", "empty.txt", "a.jpg",
                                       "b.JPG", "README", "x.tmp", "y.TMP", "b", "ab", "sub/b"};
    auto without = [&](std::set<std::string> names) {
        std::set<std::string> out = all;
        for (const auto& name : names)
            out.erase(name);
        return out;
    };
    const Case cases[] = {
        {"filters off: every size passes, empty files too", 0, 0, "", "", {}, all, ""},
        {"less-than: the exact threshold passes, one byte less does not", 1, 0, "", "", {},
         {"exact-1MiB.bin", "above-1MiB.bin"},
         "File excluded: \"below-1MiB.bin\". It's file size is less than set filter."},
        {"greater-than: the exact threshold passes, one byte more does not", 0, 1, "", "", {},
         without({"above-1MiB.bin"}), "File excluded: \"above-1MiB.bin\" . It's file size is greater than set filter."},
        {"included extensions compare with case", 0, 0, ".jpg", "", {}, {"a.jpg"},
         "File excluded: \"README\" . It's file extension is not included."},
        {"included list with a blank after the comma", 0, 0, ".jpg, .tmp", "", {}, {"a.jpg", "x.tmp"}, ""},
        {"excluded extensions compare with case", 0, 0, "", ".tmp", {}, without({"x.tmp"}),
         "File excluded: \"x.tmp\" . It's file extension is excluded."},
        {"excluded file matches the whole path, not a trailing part", 0, 0, "", "", {"b"}, without({"b"}),
         "File excluded: \"b\" ."},
        {"excluded file below a folder", 0, 0, "", "", {"sub/b"}, without({"sub/b"}), "File excluded: \"sub/b\" ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunLog::Get().Clear();
        Job job = SingleFolderJob();
        job.ExcludeFilesLessThanFilter = c.lessThan;
        job.ExcludeFilesGreaterThanFilter = c.greaterThan;
        job.IncludedFileFilter = c.included;
        job.ExcludedFileFilter = c.excluded;
        for (const std::string& file : c.excludedFiles)
            job.ExcludedFiles.push_back(Under(file));
        RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
        scanner.Scan();
        EXPECT_EQ(AsSet(scanner.accepted), c.accepted);
        if (*c.line) {
            EXPECT_TRUE(HasLine(RunLines("Scan"), c.line)) << c.line;
        }
        EXPECT_TRUE(scanner.GetProblems().empty());
    }
}

TEST_F(SourceScannerTest, SizeExcludedFilesAreNotCountedOtherExclusionsAre)
{
    WriteTree(m_source, {{"small", "1"}, {"big.tmp", std::string(2 << 20, 'x')}, {"kept.txt", std::string(2 << 20, 'y')}});
    Job job = SingleFolderJob();
    job.ExcludeFilesLessThanFilter = 1;
    job.ExcludedFileFilter = ".tmp";
    RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
    scanner.ShowBar(3);  // the sources' count, made without the filters
    scanner.Scan();
    EXPECT_EQ(scanner.accepted, std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(scanner.GetExaminedCount(), 2);  // big.tmp and kept.txt; "small" fell to the size filter
    // The bar counts the files taken, and ends full.
    const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, "Scan");
    EXPECT_EQ(lists.Progress, 1);
    EXPECT_EQ(lists.Range, 1);
}

TEST_F(SourceScannerTest, ExcludedFoldersMatchWholeComponentsAndAreNotEntered)
{
    WriteTree(m_source, {{"b/one", "1"}, {"b/deeper/two", "2"}, {"ab/three", "3"}, {"c/b/four", "4"}});
    Job job = SingleFolderJob();
    job.AddExcludedFolder(Under("b") + "/");
    RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
    scanner.Scan();
    EXPECT_EQ(AsSet(scanner.accepted), (std::set<std::string>{"ab/three", "c/b/four"}));
    EXPECT_EQ(scanner.GetExaminedCount(), 2);  // nothing below b/ was looked at
    EXPECT_EQ(AsSet(scanner.folders), (std::set<std::string>{"ab", "c", "c/b"}));
    const std::vector<std::string> lines = RunLines("Scan");
    EXPECT_EQ(CountLinesStartingWith(lines, "Folder excluded:"), 1);
    EXPECT_TRUE(HasLine(lines, "Folder excluded: \"b/\" ."));
}

TEST_F(SourceScannerTest, SeveralSourcesLandBelowTheirNamesAndExclusionsNeverMatchBySuffix)
{
    // Excluding .../xPhotos/ must not exclude the source Photos/, nor /other/b a file "b".
    WriteTree(m_temp / "one" / "Photos", {{"a.jpg", "a"}, {"b", "b"}});
    WriteTree(m_temp / "two" / "xPhotos", {{"c.jpg", "c"}});
    WriteTree(m_temp / "three" / "Music", {{"m.mp3", "m"}, {"skip/x", "x"}});
    WriteFile(m_temp / "loose.txt", "loose");
    Job job;
    job.Title = "Scan";
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "one" / "Photos"));
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "two" / "xPhotos"));
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "three" / "Music"));
    job.AddSource(SourceKind::File, Wx(m_temp / "loose.txt"));
    job.AddExcludedFolder(WxFolder(m_temp / "two" / "xPhotos"));
    job.AddExcludedFolder(WxFolder(m_temp / "three" / "Music" / "skip"));
    job.ExcludedFiles.push_back(Wx(m_temp / "other" / "b"));
    ASSERT_FALSE(job.IsSingleFolderJob());

    RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
    scanner.Scan();
    EXPECT_EQ(AsSet(scanner.accepted), (std::set<std::string>{"Photos/a.jpg", "Photos/b", "Music/m.mp3", "loose.txt"}));
    // Each folder source under its own name; excluded ones and what they hold are not found.
    EXPECT_EQ(scanner.folders, (std::vector<std::string>{"Photos", "Music"}));
    const std::vector<std::string> lines = RunLines("Scan");
    EXPECT_TRUE(HasLine(lines, "Folder excluded: \"xPhotos/\" ."));
    EXPECT_TRUE(HasLine(lines, "Folder excluded: \"Music/skip/\" ."));
}

TEST_F(SourceScannerTest, OnlyTheRootLevelInformationFileNameIsRefused)
{
    WriteTree(m_source, {{".harbellinfo", "user's own"}, {"sub/.harbellinfo", "kept"}, {"a", "a"}});
    Job job = SingleFolderJob();
    RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
    scanner.Scan();
    EXPECT_EQ(AsSet(scanner.accepted), (std::set<std::string>{"sub/.harbellinfo", "a"}));
    EXPECT_TRUE(scanner.GetProblems().empty());
    EXPECT_EQ(ReadFile(m_source / ".harbellinfo"), "user's own");  // never deleted
}

TEST_F(SourceScannerTest, UnreadableEntriesAreReportedNotDropped)
{
    WriteTree(m_source, {{"ok", "fine"}});
    fs::create_symlink(m_temp / "nowhere", m_source / "dangling");
    fs::create_directories(m_source / "loop");
    fs::create_directory_symlink(m_source, m_source / "loop" / "back");  // a link back up is not walked again
    Job job;
    job.Title = "Scan";
    job.AddSource(SourceKind::Folder, WxFolder(m_source));
    job.AddSource(SourceKind::Folder, WxFolder(m_temp / "missing-folder"));
    RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
    scanner.Scan();
    // Links are files of their own, stored as links: never followed, dangling or not.
    EXPECT_EQ(AsSet(scanner.accepted), (std::set<std::string>{"src/ok", "src/dangling", "src/loop/back"}));
    ASSERT_EQ(scanner.GetProblems().size(), 1u);
    EXPECT_EQ(scanner.GetProblems()[0], "missing-folder/");
    EXPECT_EQ(CountLinesStartingWith(RunLines("Scan"), "Warning: Folder could not be read: \"missing-folder/\"."), 1);
}

TEST_F(SourceScannerTest, SingleFolderJobWithoutAFolderHasNoRoots)
{
    Job job;
    job.Title = "Scan";
    EXPECT_FALSE(GetScanRoots(job).has_value());  // no sources at all
    job.BackupSources.push_back({SourceKind::Unknown, "/x"});
    EXPECT_FALSE(GetScanRoots(job).has_value());
}

}  // namespace

// The walk with its folders read ahead on several threads, against the same walk on one.
class ReadAheadScanTest : public SourceScannerTest {
protected:
    struct Walk {
        std::vector<std::string> accepted, folders, walked, walkedFacts, lines;
        std::vector<int64_t> sizes;
        std::vector<wxString> problems;
        int examined = 0;
    };
    // Scans `job` once on one thread, then once reading ahead (on `threads`, with at most
    // `items` entries ahead; 0: the defaults); each run's lines are its own.
    std::pair<Walk, Walk> ScanBothWays(const Job& job, const std::function<void(const std::string&)>& onFile = {},
                                       unsigned threads = 0, std::size_t items = 0)
    {
        Walk walks[2];
        std::size_t before = RunLines(job.Title).size();
        for (int ahead = 0; ahead < 2; ++ahead) {
            RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
            if (ahead)
                scanner.ReadAhead(threads, items);
            scanner.onFile = onFile;
            scanner.Scan();
            Walk& walk = walks[ahead];
            walk = {scanner.accepted, scanner.folders, scanner.walked, scanner.walkedFacts, {}, scanner.sizes,
                    scanner.GetProblems(), scanner.GetExaminedCount()};
            const std::vector<std::string> lines = RunLines(job.Title);
            walk.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
            before = lines.size();
        }
        return {walks[0], walks[1]};
    }
    static void ExpectSame(const Walk& one, const Walk& ahead)
    {
        EXPECT_EQ(ahead.accepted, one.accepted);
        EXPECT_EQ(ahead.sizes, one.sizes);
        EXPECT_EQ(ahead.folders, one.folders);
        EXPECT_EQ(ahead.walked, one.walked);
        EXPECT_EQ(ahead.walkedFacts, one.walkedFacts);
        EXPECT_EQ(ahead.problems, one.problems);
        EXPECT_EQ(ahead.examined, one.examined);
        EXPECT_EQ(ahead.lines, one.lines);
    }
};

TEST_F(ReadAheadScanTest, ManyFoldersComeInTheWalksOrderWithTheSameLines)
{
    // Wide folders, deep chains, empty folders, links to folders (never entered),
    // excluded folders, Harbell's own archive folder inside the source, a second root.
    TestTree tree;
    for (int top = 0; top < 40; ++top) {
        const std::string base = "t" + std::to_string(top) + "/";
        for (int sub = 0; sub < (top % 7) * 9; ++sub)
            tree.emplace(base + "w" + std::to_string(sub) + "/f", std::string(static_cast<std::size_t>(sub), 'x'));
        std::string chain = base;
        for (int depth = 0; depth < top % 13; ++depth) {
            chain += "d" + std::to_string(depth) + "/";
            tree.emplace(chain + "file" + std::to_string(depth), "c");
        }
        tree.emplace(base + "skip/inside", "s");
        tree.emplace(base + "top.txt", "t");
    }
    WriteTree(m_source, tree);
    for (int top = 0; top < 40; top += 3)
        fs::create_directories(m_source / ("t" + std::to_string(top)) / "empty" / "again");
    fs::create_directory_symlink(m_source / "t1", m_source / "t2" / "link-to-t1");
    fs::create_directory_symlink(m_source, m_source / "t5" / "d0" / "link-up");
    WriteFile(m_source / "dest" / "Harbell" / "Scan" / "archive.zip", "own");
    WriteTree(m_temp / "second", {{"a/b/c", "1"}, {"a/d", "2"}});

    Job job = SingleFolderJob();
    job.BackupLocation = WxFolder(m_source / "dest");
    for (int top = 0; top < 40; top += 4)
        job.AddExcludedFolder(Under("t" + std::to_string(top) + "/skip") + "/");
    job.AddExcludedFolder(Under("t9") + "/");
    const auto [one, ahead] = ScanBothWays(job);
    ExpectSame(one, ahead);
    // Two readers held to a few entries ahead stop and resume at almost every listing.
    const auto [again, heldBack] = ScanBothWays(job, {}, 2, 8);
    ExpectSame(again, heldBack);
    ExpectSame(one, again);
    EXPECT_GT(one.walked.size(), 1000u);
    EXPECT_EQ(std::count(one.accepted.begin(), one.accepted.end(), "t2/link-to-t1"), 1);  // a file of its own
    EXPECT_EQ(std::count(one.accepted.begin(), one.accepted.end(), "t1/skip/inside"), 1);
    EXPECT_EQ(std::count(one.accepted.begin(), one.accepted.end(), "t4/skip/inside"), 0);
    EXPECT_EQ(CountLinesStartingWith(one.lines, "Harbell's own backup and temporary folders are left out"), 1);

    Job several;
    several.Title = "Scan";
    several.AddSource(SourceKind::Folder, WxFolder(m_source / "t6"));
    several.AddSource(SourceKind::Folder, WxFolder(m_temp / "second"));
    several.AddSource(SourceKind::Folder, WxFolder(m_source / "t12"));
    const auto [oneOfSeveral, aheadOfSeveral] = ScanBothWays(several);
    ExpectSame(oneOfSeveral, aheadOfSeveral);
    EXPECT_EQ(oneOfSeveral.walked.front(), "t6/");
}

// A folder met in its parent's listing is walked with its own mode and time as that
// listing read them, on one thread and reading ahead; a source folder, met in no
// listing, comes without them.
TEST_F(ReadAheadScanTest, FoldersComeWithTheModeAndTimeTheirParentListed)
{
    TestTree tree;
    for (int top = 0; top < 12; ++top) {
        std::string chain = "t" + std::to_string(top) + "/";
        for (int depth = 0; depth <= top % 4; ++depth) {
            tree.emplace(chain + "f" + std::to_string(depth), "x");
            chain += "d" + std::to_string(depth) + "/";
        }
    }
    WriteTree(m_source, tree);
    // Each folder its own mode and time, children set before their parents' times.
    std::vector<fs::path> folders;
    for (const auto& entry : fs::recursive_directory_iterator(m_source))
        if (entry.is_directory())
            folders.push_back(entry.path());
    std::sort(folders.rbegin(), folders.rend());
    const mode_t modes[] = {0700, 0750, 0755, 0711, 0770};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        ASSERT_EQ(::chmod(folders[i].c_str(), modes[i % 5]), 0);
        const timespec times[2] = {{1551675967 + static_cast<time_t>(i) * 3600, 0},
                                   {1551675967 + static_cast<time_t>(i) * 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, folders[i].c_str(), times, 0), 0);
    }
    const auto expected = [](const fs::path& root, const std::vector<std::string>& walked) {
        std::vector<std::string> facts;
        for (const std::string& relative : walked) {
            struct stat info {};
            EXPECT_EQ(::lstat((root / relative).c_str(), &info), 0) << relative;
            facts.push_back(RecordingScanner::FactsText(info.st_mode, info.st_mtime));
        }
        return facts;
    };

    const auto [one, ahead] = ScanBothWays(SingleFolderJob());
    ExpectSame(one, ahead);
    ASSERT_EQ(one.walked.size(), folders.size());
    EXPECT_EQ(one.walkedFacts, expected(m_source, one.walked));

    Job several;
    several.Title = "Scan";
    several.AddSource(SourceKind::Folder, WxFolder(m_source / "t3"));
    several.AddSource(SourceKind::Folder, WxFolder(m_source / "t7"));
    const auto [oneOfSeveral, aheadOfSeveral] = ScanBothWays(several);
    ExpectSame(oneOfSeveral, aheadOfSeveral);
    ASSERT_EQ(oneOfSeveral.walked.size(), 8u);
    for (std::size_t i = 0; i < oneOfSeveral.walked.size(); ++i) {
        const std::string& walked = oneOfSeveral.walked[i];
        if (walked == "t3/" || walked == "t7/")
            EXPECT_EQ(oneOfSeveral.walkedFacts[i], "none") << walked;
        else
            EXPECT_EQ(oneOfSeveral.walkedFacts[i], expected(m_source, {walked})[0]) << walked;
    }
}

// Removes what lies below the open folder `fd`, however long its paths grow.
void RemoveBelow(int fd)
{
    DIR* dir = ::fdopendir(::dup(fd));
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            continue;
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(sub, 0);
        RemoveBelow(sub);
        ::close(sub);
        EXPECT_EQ(::unlinkat(fd, name.c_str(), AT_REMOVEDIR), 0);
    }
}

TEST_F(ReadAheadScanTest, FolderThatCannotBeReadIsReportedAsOnOneThread)
{
    // A folder whose path is longer than the system opens cannot be read, even by root.
    WriteTree(m_source, {{"before/a", "1"}, {"deep/b", "2"}, {"after/c", "3"}});
    const std::string part(200, 'p');
    int fd = ::open((m_source / "deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int depth = 0; depth < 24; ++depth) {
        ASSERT_EQ(::mkdirat(fd, part.c_str(), 0777), 0);
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        const int file = ::openat(fd, "here", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::close(file);
    }
    ::close(fd);

    Job job = SingleFolderJob();
    const auto [one, ahead] = ScanBothWays(job);
    ExpectSame(one, ahead);
    ASSERT_EQ(one.problems.size(), 1u);
    EXPECT_EQ(CountLinesStartingWith(one.lines, "Warning: Folder could not be read: \"deep/" + part), 1);
    EXPECT_EQ(std::count(one.accepted.begin(), one.accepted.end(), "after/c"), 1);  // the walk goes on

    const int deep = ::open((m_source / "deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(deep, 0);
    RemoveBelow(deep);
    ::close(deep);
}

TEST_F(ReadAheadScanTest, FoldersChangingDuringTheWalkLeaveItWholeAndOrdered)
{
    // While the walk is at the first folder, later folders are removed, added and
    // replaced by a file: what was read ahead may be older, but every folder comes
    // once, in the walk's order, and the files that stayed are all there.
    TestTree tree;
    for (int i = 0; i < 300; ++i)
        tree.emplace("f" + std::to_string(1000 + i) + "/x/file", "k");
    WriteTree(m_source, tree);
    Job job = SingleFolderJob();
    RecordingScanner scanner(job, RunOf(job), *GetScanRoots(job));
    scanner.ReadAhead();
    bool changed = false;
    scanner.onFile = [&](const std::string&) {
        if (changed)
            return;
        changed = true;
        for (int i = 100; i < 300; i += 2) {
            const fs::path folder = m_source / ("f" + std::to_string(1000 + i));
            fs::remove_all(folder);
            if (i % 4 == 0)
                WriteFile(folder, "now a file");
        }
        WriteFile(m_source / "zz-new" / "late", "l");
    };
    scanner.Scan();
    std::set<std::string> seen;
    for (const std::string& folder : scanner.walked)
        EXPECT_TRUE(seen.insert(folder).second) << folder << " walked twice";
    // Each folder that stayed is walked with its x/ right after it: depth first.
    for (std::size_t i = 0; i + 1 < scanner.walked.size(); ++i) {
        const std::string& folder = scanner.walked[i];
        if (folder.size() == 6 && folder[0] == 'f' && (folder[4] - '0') % 2 == 1) {
            EXPECT_EQ(scanner.walked[i + 1], folder + "x/");
        }
    }
    for (int i = 0; i < 100; i += 2) {
        const std::string file = "f" + std::to_string(1000 + i) + "/x/file";
        EXPECT_EQ(std::count(scanner.accepted.begin(), scanner.accepted.end(), file), 1) << file;
    }
    for (int i = 1; i < 300; i += 2) {
        const std::string file = "f" + std::to_string(1000 + i) + "/x/file";
        EXPECT_EQ(std::count(scanner.accepted.begin(), scanner.accepted.end(), file), 1) << file;
    }
    // A folder gone before it was read is reported, never dropped without a word.
    for (const wxString& problem : scanner.GetProblems())
        EXPECT_EQ(problem.utf8_string().rfind("f1", 0), 0u) << problem;
}
