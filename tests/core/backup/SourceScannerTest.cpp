#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/SourceScanner.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/support/FreshManagers.h"

namespace {

// Records what passed the filters.
class RecordingScanner final : public SourceScanner {
public:
    using SourceScanner::SourceScanner;
    std::vector<std::string> accepted;  // relative paths, walk order
    std::vector<int64_t> sizes;
    std::vector<std::string> folders;  // every folder found, walk order

protected:
    void FolderFound(const wxString& relative) override { folders.push_back(relative.utf8_string()); }
    void AcceptFile(const wxString&, const wxString& relative, int64_t size) override
    {
        accepted.push_back(relative.utf8_string());
        sizes.push_back(size);
    }
    wxString ProblemFormat() const override { return "Problem: \"%s\". %s"; }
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
        RecordingScanner scanner(job, *GetScanRoots(job));
        scanner.Scan();
        EXPECT_EQ(AsSet(scanner.accepted), c.accepted);
        if (*c.line)
            EXPECT_TRUE(HasLine(RunLines("Scan"), c.line)) << c.line;
        EXPECT_TRUE(scanner.GetProblems().empty());
    }
}

TEST_F(SourceScannerTest, SizeExcludedFilesAreNotCountedOtherExclusionsAre)
{
    WriteTree(m_source, {{"small", "1"}, {"big.tmp", std::string(2 << 20, 'x')}, {"kept.txt", std::string(2 << 20, 'y')}});
    Job job = SingleFolderJob();
    job.ExcludeFilesLessThanFilter = 1;
    job.ExcludedFileFilter = ".tmp";
    RecordingScanner scanner(job, *GetScanRoots(job));
    scanner.Scan();
    EXPECT_EQ(scanner.accepted, std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(scanner.GetExaminedCount(), 2);  // big.tmp and kept.txt; "small" fell to the size filter
    EXPECT_EQ(RunLog::Get().Copy(RunKind::Backup, "Scan").Progress, 2);
}

TEST_F(SourceScannerTest, ExcludedFoldersMatchWholeComponentsAndAreNotEntered)
{
    WriteTree(m_source, {{"b/one", "1"}, {"b/deeper/two", "2"}, {"ab/three", "3"}, {"c/b/four", "4"}});
    Job job = SingleFolderJob();
    job.AddExcludedFolder(Under("b") + "/");
    RecordingScanner scanner(job, *GetScanRoots(job));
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

    RecordingScanner scanner(job, *GetScanRoots(job));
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
    RecordingScanner scanner(job, *GetScanRoots(job));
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
    RecordingScanner scanner(job, *GetScanRoots(job));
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
