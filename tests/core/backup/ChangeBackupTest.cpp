#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <map>
#include <regex>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include <functional>

#include <wx/translation.h>

#include "core/backup/ComparisonEngine.h"
#include "core/backup/patch/PatchInfo.h"
#include "core/common/ScratchFolders.h"
#include "core/common/zip/ExtractZipToFolder.h"
#include "core/common/zip/ZipReader.h"
#include "platform/fake/FakeRandom.h"
#include "tests/core/backup/ChangeTestSupport.h"
#include "tests/support/JobRowStatuses.h"
#include "tests/support/TestPaths.h"

namespace {

std::string ReplayScript()
{
    return ProjectSourceDir() + "/tests/core/backup/replay_chain.py";
}

void Resize(const fs::path& file, std::size_t size)
{
    std::string bytes = ReadFile(file);
    bytes.resize(size, '\0');
    WriteFile(file, bytes);
}

// The change-list elements of an information file, "Tag value" for each, by tag.
std::map<std::string, std::set<std::string>> ChangeElements(const std::vector<std::string>& infoLines)
{
    static const std::regex element(
        "(FileToBePatched|FileForAddition|FileForDeletion|FolderForAddition|FolderForDeletion) ([\\s\\S]*)");
    std::map<std::string, std::set<std::string>> found;
    for (const std::string& line : infoLines) {
        std::smatch match;
        if (std::regex_match(line, match, element))
            found[match[1].str()].insert(match[2].str());
    }
    return found;
}

std::vector<std::string> Lines(const std::vector<std::string>& infoLines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : infoLines)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

// Random edits of a tree: in-place edits, appends, truncations, inserts at the start,
// new, deleted and renamed files, new (empty or not), deleted and renamed folders,
// emptied files. New names are never reused, so no path turns from a file into a folder.
class Mutator {
public:
    Mutator(fs::path root, std::uint32_t seed) : m_root(std::move(root)), m_random(seed) {}

    void Step()
    {
        const int edits = 1 + Pick(3);
        for (int i = 0; i < edits; ++i)
            Edit();
    }

private:
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(count)); }
    std::string Bytes(std::size_t size) { return RandomBytes(size, m_random()); }

    std::vector<fs::path> Entries(bool folders)
    {
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(m_root); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_directory() == folders)
                found.push_back(it->path());
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path AnyFolder()
    {
        std::vector<fs::path> folders = Entries(true);
        folders.push_back(m_root);
        return folders[static_cast<std::size_t>(Pick(static_cast<int>(folders.size())))];
    }
    std::string NewName(const char* prefix) { return prefix + std::to_string(++m_names); }

    void Edit()
    {
        const std::vector<fs::path> files = Entries(false);
        const int kind = Pick(11);
        if (files.empty() || kind == 0) {
            WriteFile(AnyFolder() / (NewName("f") + ".bin"), Bytes(static_cast<std::size_t>(Pick(20000))));
            return;
        }
        const fs::path file = files[static_cast<std::size_t>(Pick(static_cast<int>(files.size())))];
        std::string bytes = ReadFile(file);
        switch (kind) {
        case 1:  // edit in place
            if (!bytes.empty()) {
                const std::size_t at = static_cast<std::size_t>(m_random() % bytes.size());
                const std::string with = Bytes(std::min<std::size_t>(1 + Pick(100), bytes.size() - at));
                bytes.replace(at, with.size(), with);
            }
            WriteFile(file, bytes);
            break;
        case 2:
            WriteFile(file, bytes + Bytes(1 + Pick(5000)));
            break;
        case 3:
            if (!bytes.empty())
                bytes.resize(static_cast<std::size_t>(m_random() % bytes.size()));
            WriteFile(file, bytes);
            break;
        case 4:
            WriteFile(file, Bytes(1 + Pick(10)) + bytes);
            break;
        case 5:
            fs::remove(file);
            break;
        case 6:
            fs::rename(file, AnyFolder() / (NewName("r") + ".txt"));
            break;
        case 7: {
            const fs::path folder = AnyFolder() / NewName("d");
            fs::create_directories(folder);
            if (Pick(2) == 0)
                WriteFile(folder / "inside.txt", Bytes(100));
            break;
        }
        case 8: {
            const std::vector<fs::path> folders = Entries(true);
            if (!folders.empty())
                fs::remove_all(folders[static_cast<std::size_t>(Pick(static_cast<int>(folders.size())))]);
            break;
        }
        case 9: {
            const std::vector<fs::path> folders = Entries(true);
            if (!folders.empty())
                fs::rename(folders[static_cast<std::size_t>(Pick(static_cast<int>(folders.size())))],
                           m_root / NewName("moved"));
            break;
        }
        default:
            WriteFile(file, "");
            break;
        }
    }

    fs::path m_root;
    std::mt19937 m_random;
    int m_names = 0;
};

class ChangeBackupTest : public ChangeBackupFixture {
protected:
    // Runs `kind` as a user who cannot open a file at mode 000; nothing when `locked` can
    // be opened all the same.
    std::optional<RunOutcome> RunUnableToRead(ActivityType kind, const fs::path& locked)
    {
        ScopedNoPermissionOverride asAnyUser;
        const int opened = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
        if (opened >= 0) {
            ::close(opened);
            return std::nullopt;
        }
        return Run(kind);
    }

    // A tree with a file for every kind of change the script below makes.
    void WriteStartTree()
    {
        WriteFile(m_source / "big.bin", RandomBytes(3 * 1048576 + 100, 1));
        WriteFile(m_source / "grow.txt", RandomBytes(1000, 2));
        WriteFile(m_source / "shrink.bin", RandomBytes(2 * 1048576, 3));
        WriteFile(m_source / "prefix.bin", RandomBytes(1500, 4));
        WriteFile(m_source / "recut.bin", RandomBytes(1536 * 1024, 5));
        WriteFile(m_source / "toempty.txt", "something");
        WriteFile(m_source / "same.txt", "unchanged");
        WriteFile(m_source / "old.txt", "to be deleted");
        WriteFile(m_source / "rename_me.txt", "moving");
        WriteFile(m_source / "gone" / "a.txt", "a");
        WriteFile(m_source / "gone" / "sub" / "b.txt", "b");
        WriteFile(m_source / "Ünïcödé" / "файл.txt", "Привет, мир");
        fs::create_directories(m_source / "emptydir");
    }

    void MutateScripted()
    {
        std::string big = ReadFile(m_source / "big.bin");
        big.replace(1500000, 10, "0123456789");
        WriteFile(m_source / "big.bin", big);
        WriteFile(m_source / "grow.txt", ReadFile(m_source / "grow.txt") + "appended");
        Resize(m_source / "shrink.bin", 1048576 + 5);
        WriteFile(m_source / "prefix.bin", "XYZ" + ReadFile(m_source / "prefix.bin"));
        std::string recut = ReadFile(m_source / "recut.bin");
        recut[0] = static_cast<char>(recut[0] ^ 0x5a);
        recut.resize(1000000);
        WriteFile(m_source / "recut.bin", recut);
        WriteFile(m_source / "toempty.txt", "");
        fs::remove(m_source / "old.txt");
        fs::rename(m_source / "rename_me.txt", m_source / "renamed.txt");
        fs::remove_all(m_source / "gone");
        WriteFile(m_source / "new" / "deep" / "n.txt", "new file");
        fs::create_directories(m_source / "newempty");
        WriteFile(m_source / "empty.dat", "");
        WriteFile(m_source / "Ünïcödé" / "файл.txt", "Привет, Мир");
    }

    TreeDigest PythonReplay(const std::vector<wxString>& chain)
    {
        const fs::path out = m_home.Home() / "python-replay";
        fs::remove_all(out);
        std::vector<std::string> argv = {Python(), ReplayScript(), out.string()};
        for (const wxString& backup : chain)
            argv.push_back(ToFsBytes(backup));
        const ToolResult result = RunTool(argv);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return Digest(out);
    }
};

// The summaries count what the user's files did: a new folder counts with files in it,
// modified files have their own count, and the files a full backup counts are the files
// its restore gives back.
TEST_F(ChangeBackupTest, SummaryCountsSayWhatTheUsersFilesDid)
{
    ListDocs();
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        int added, modified, deleted, newFolders, deletedFolders;
    };
    const Case kCases[] = {
        {"no change", [](const fs::path&) {}, 0, 0, 0, 0, 0},
        {"a folder with two files",
         [](const fs::path& s) {
             WriteFile(s / "Trip" / "a.jpg", "a");
             WriteFile(s / "Trip" / "b.jpg", "b");
         },
         2, 0, 0, 1, 0},
        {"folders inside a new folder", [](const fs::path& s) { WriteFile(s / "x" / "y" / "z.txt", "z"); }, 1, 0, 0,
         2, 0},
        {"an empty folder", [](const fs::path& s) { fs::create_directories(s / "empty"); }, 0, 0, 0, 1, 0},
        {"two files modified, one keeping its size",
         [](const fs::path& s) {
             WriteFile(s / "keep.txt", "KEEP");
             WriteFile(s / "log.txt", "log and more");
         },
         0, 2, 0, 0, 0},
        {"a folder deleted with its files", [](const fs::path& s) { fs::remove_all(s / "old"); }, 0, 0, 3, 0, 2},
        {"a file added into an old folder and one deleted from it",
         [](const fs::path& s) {
             WriteFile(s / "old" / "new.txt", "new");
             fs::remove(s / "old" / "a.txt");
         },
         1, 0, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_source);
        WriteTree(m_source, {{"keep.txt", "keep"},
                             {"log.txt", "log"},
                             {"old/a.txt", "a"},
                             {"old/b.txt", "b"},
                             {"old/sub/c.txt", "c"}});
        const RunOutcome full = Run(ActivityType::Full);
        ASSERT_EQ(full.status, "Successful") << Joined(full.shown);
        EXPECT_TRUE(HasLine(full.summary, "Number of files backed up: 5.")) << Joined(full.summary);
        EXPECT_TRUE(HasLine(full.shown, "Backup complete. Found 5 files.")) << Joined(full.shown);
        const std::optional<TreeDigest> restored = Rebuilt(full.backup, {}, false);
        ASSERT_TRUE(restored.has_value());
        EXPECT_EQ(restored->size(), 5u) << "the count is what a restore gives back";

        c.change(m_source);
        const RunOutcome run = Run(ActivityType::Differential);
        ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
        const auto count = [](const char* text, int n) { return wxString::Format(text, n).utf8_string(); };
        const std::vector<std::string> expected = {
            count("Number of new files added: %d.", c.added),
            count("Number of modified files backed up: %d.", c.modified),
            count("Number of old files deleted: %d.", c.deleted),
            count("Number of new folders added: %d.", c.newFolders),
            count("Number of old folders deleted: %d.", c.deletedFolders),
        };
        const auto first = std::find(run.summary.begin(), run.summary.end(), expected[0]);
        ASSERT_NE(first, run.summary.end()) << Joined(run.summary);
        EXPECT_EQ(std::vector<std::string>(first, first + std::min<std::ptrdiff_t>(5, run.summary.end() - first)),
                  expected);
    }
}

TEST_F(ChangeBackupTest, DifferentialStoresTheChangeListAndPatchesAndRebuildsTheTree)
{
    ListDocs();
    WriteStartTree();
    const wxString full = Made(ActivityType::Full);
    MutateScripted();

    const RunOutcome run = Run(ActivityType::Differential);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    const fs::path archive = ToFsPath(run.backup);
    EXPECT_EQ(archive, BackupFolder() / "_dDocs_15-12-2026-19-55-13.zip");
    for (const char* line : {"Differential backup starting.", "Checking for the last full backup.",
                             "Checking for changes.", "Saving changes made since the last full backup.",
                             "Analysis complete. Finalizing backup.", "Differential backup completed successfully."})
        EXPECT_TRUE(HasLine(run.shown, line)) << line;
    EXPECT_TRUE(HasLine(run.lines, "File modified since the last full backup: \"big.bin\""));
    EXPECT_TRUE(HasLine(run.lines, "File added since the last full backup: \"new/deep/n.txt\""));
    EXPECT_TRUE(HasLine(run.lines, "Folder deleted since the last full backup: \"gone\""));
    // new, new/deep and newempty are new folders; seven files changed their contents.
    for (const char* text : {"Number of new files added: 3.", "Number of modified files backed up: 7.",
                             "Number of old files deleted: 4.", "Number of new folders added: 3.",
                             "Number of old folders deleted: 2."})
        EXPECT_TRUE(HasLine(run.summary, text)) << text << "\n" << Joined(run.summary);

    ExpectToolsAccept(archive);
    const std::vector<std::string> names = EntryNames(archive);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), ".harbellinfo");
    const std::set<std::string> entries(names.begin(), names.end());
    for (const char* name : {".newfiles/renamed.txt", ".newfiles/new/deep/n.txt", ".newfiles/empty.dat",
                             ".patchdata/big.bin.hbpinf", ".patchdata/toempty.txt.hbpinf"})
        EXPECT_EQ(entries.count(name), 1u) << name;
    int blockData = 0;
    int tailData = 0;
    for (const std::string& name : names) {
        blockData += std::regex_match(name, std::regex(R"(\.patchdata/.*\.(bin|txt)[a-z]{10})")) ? 1 : 0;
        tailData += std::regex_match(name, std::regex(R"(\.patchdata/grow\.txt[a-z]{18})")) ? 1 : 0;
    }
    EXPECT_EQ(blockData, 4);  // big, prefix, recut, файл
    EXPECT_EQ(tailData, 1);

    // Header, a File record with the right checksum for every current file, and the change list.
    const std::vector<std::string> info = InfoLines(ReadInfoEntry(archive), m_source);
    EXPECT_TRUE(HasLine(info, "BackupType Type=Differential"));
    EXPECT_TRUE(HasLine(info, "AssociatedParentBackup ParentBackup=" + full.utf8_string()));
    const std::vector<std::string> files = Lines(info, "File ");
    EXPECT_EQ(files.size(), 11u);
    for (const std::string& line : files)
        EXPECT_NE(line.find(" crc=ok"), std::string::npos) << line;
    using Set = std::set<std::string>;
    auto changes = ChangeElements(info);
    EXPECT_EQ(changes["FileToBePatched"],
              (Set{"destination=big.bin patchdata=.patchdata\\big.bin.hbpinf",
                   "destination=grow.txt patchdata=.patchdata\\grow.txt.hbpinf",
                   "destination=shrink.bin patchdata=.patchdata\\shrink.bin.hbpinf",
                   "destination=prefix.bin patchdata=.patchdata\\prefix.bin.hbpinf",
                   "destination=recut.bin patchdata=.patchdata\\recut.bin.hbpinf",
                   "destination=toempty.txt patchdata=.patchdata\\toempty.txt.hbpinf",
                   "destination=Ünïcödé\\файл.txt patchdata=.patchdata\\Ünïcödé\\файл.txt.hbpinf"}));
    EXPECT_EQ(changes["FileForAddition"], (Set{"source=.newfiles\\renamed.txt destination=renamed.txt",
                                               "source=.newfiles\\new\\deep\\n.txt destination=new\\deep\\n.txt",
                                               "source=.newfiles\\empty.dat destination=empty.dat"}));
    EXPECT_EQ(changes["FileForDeletion"],
              (Set{"file=old.txt", "file=rename_me.txt", "file=gone\\a.txt", "file=gone\\sub\\b.txt"}));
    // "emptydir" was empty already in the full backup, which holds it as a folder entry.
    EXPECT_EQ(changes["FolderForAddition"], (Set{"folder=newempty"}));
    EXPECT_EQ(changes["FolderForDeletion"], (Set{"folder=gone", "folder=gone\\sub"}));

    const fs::path unpacked = m_home.Home() / "unpacked";
    ASSERT_TRUE(ExtractZipToFolder(run.backup, WxFolder(unpacked)).status.Ok());
    const std::pair<const char*, PatchType> types[] = {
        {"big.bin", PatchType::Constant},           {"grow.txt", PatchType::IncreaseEqual},
        {"shrink.bin", PatchType::ReductionEqual},  {"prefix.bin", PatchType::IncreaseNotEqual},
        {"recut.bin", PatchType::ReductionNotEqual}, {"toempty.txt", PatchType::ReductionEqual}};
    for (const auto& [name, type] : types) {
        const PatchResult<PatchInfo> patch = PatchInfo::Load(WxFolder(unpacked) + ".patchdata/" + name + ".hbpinf");
        ASSERT_TRUE(patch.Ok()) << name;
        EXPECT_EQ(patch.value.type, type) << name;
    }
    const PatchInfo big = PatchInfo::Load(WxFolder(unpacked) + ".patchdata/big.bin.hbpinf").value;
    EXPECT_EQ(big.blocks, (std::vector<PatchBlock>{{1048576, 1048576}}));

    const TreeDigest expected = Digest(m_source);
    EXPECT_EQ(Rebuilt(run.backup), expected);
    EXPECT_EQ(PythonReplay({full, run.backup}), expected);
}

// Both trees' paths are sorted as bytes and matched by a merge, and the files are compared
// a block at a time: names that sort apart as bytes and as wide characters, names that are
// no UTF-8, and more files than one block all find their parent's version.
TEST_F(ChangeBackupTest, EveryFileFindsItsParentVersionWhateverItsName)
{
    ListDocs();
    const std::vector<std::string> names = {"a-b", "a/b", "a/c", "\xc3\xa9t\xc3\xa9.txt", "z.txt", "Z",
                                            "\xff\xfe.bin", "quote\"&<>'", "a b/ c ", "a.b/a"};
    for (std::size_t i = 0; i < names.size(); ++i)
        WriteFile(m_source / names[i], "version one " + std::to_string(i));
    constexpr int kMany = 8300;  // more than one comparison block
    for (int i = 0; i < kMany; ++i)
        WriteFile(m_source / "many" / ("f" + std::to_string(i)), std::to_string(i));
    Made(ActivityType::Full);
    WriteFile(m_source / "a/b", "version two 1");  // the same size: found by its bytes
    WriteFile(m_source / "\xff\xfe.bin", "version TWO 6");
    WriteFile(m_source / "many" / "f8299", "8300");
    fs::remove(m_source / "z.txt");
    WriteFile(m_source / "a-a", "new");

    const RunOutcome run = Run(ActivityType::Differential);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    for (const char* text : {"Number of new files added: 1.", "Number of old files deleted: 1."})
        EXPECT_TRUE(HasLine(run.summary, text)) << text;
    const std::vector<std::string> info = InfoLines(ReadInfoEntry(ToFsPath(run.backup)), m_source);
    EXPECT_EQ(Lines(info, "File ").size(), names.size() + kMany);
    using Set = std::set<std::string>;
    auto changes = ChangeElements(info);
    EXPECT_EQ(changes["FileForDeletion"], (Set{"file=z.txt"}));
    EXPECT_EQ(changes["FileForAddition"], (Set{"source=.newfiles\\a-a destination=a-a"}));
    EXPECT_EQ(changes["FileToBePatched"].size(), 3u);
    EXPECT_EQ(changes["FileToBePatched"].count("destination=many\\f8299 patchdata=.patchdata\\many\\f8299.hbpinf"), 1u);
    EXPECT_EQ(Rebuilt(run.backup), Digest(m_source));
}

// Patches and copies of new files are made by several threads a block of files at a
// time; the change list and the archive still follow the walk, and every patch and copy
// belongs to its own file.
TEST_F(ChangeBackupTest, ChangesMadeOnSeveralThreadsKeepTheWalksOrder)
{
    ListDocs();
    constexpr int kFiles = 3000;  // about three comparison blocks
    const auto name = [](int i) { return "d" + std::to_string(i % 3) + "/f" + std::to_string(i); };
    for (int i = 0; i < kFiles; ++i)
        WriteFile(m_source / name(i),
                  RandomBytes(static_cast<std::size_t>(100 + i % 700), static_cast<std::uint32_t>(i)));
    Made(ActivityType::Full);
    for (int i = 0; i < kFiles; i += 7) {
        std::string bytes = ReadFile(m_source / name(i));
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x77);  // the same size
        WriteFile(m_source / name(i), bytes);
    }
    for (int i = 0; i < kFiles; i += 11)
        WriteFile(m_source / (name(i) + "n"), "new " + std::to_string(i));

    const RunOutcome run = Run(ActivityType::Differential);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    const std::vector<std::string> info = InfoLines(ReadInfoEntry(ToFsPath(run.backup)), m_source);
    // Each path's place among the File records, which follow the walk.
    static const std::regex path("(?:name|destination)=(\\S+)");
    std::map<std::string, std::size_t> place;
    for (const std::string& line : Lines(info, "File ")) {
        std::smatch match;
        if (std::regex_search(line, match, path))
            place.emplace(match[1].str(), place.size());
    }
    ASSERT_EQ(place.size(), static_cast<std::size_t>(kFiles + (kFiles + 10) / 11));
    for (const char* tag : {"FileToBePatched ", "FileForAddition "}) {
        const std::vector<std::string> changes = Lines(info, tag);
        EXPECT_EQ(changes.size(), static_cast<std::size_t>(tag[4] == 'T' ? (kFiles + 6) / 7 : (kFiles + 10) / 11));
        std::size_t last = 0;
        for (std::size_t k = 0; k < changes.size(); ++k) {
            std::smatch match;
            ASSERT_TRUE(std::regex_search(changes[k], match, path)) << changes[k];
            const auto found = place.find(match[1].str());
            ASSERT_NE(found, place.end()) << changes[k];
            if (k > 0) {
                EXPECT_GT(found->second, last) << changes[k];
            }
            last = found->second;
        }
    }
    EXPECT_EQ(Rebuilt(run.backup), Digest(m_source));
}

// A tree of many folders, walked with its folders read ahead: every kind of change is
// found in whichever folder it lies, folders take the mode and time the walk read, and
// the staged copies are gone once the archive holds them.
TEST_F(ChangeBackupTest, ChangesInATreeOfManyFoldersAreEachFound)
{
    ListDocs();
    constexpr time_t kPast = 1551675967;
    const auto folder = [](int i) { return "f" + std::to_string(i % 10) + "/g" + std::to_string(i); };
    for (int i = 0; i < 150; ++i) {
        const fs::path at = m_source / folder(i);
        WriteFile(at / "a.txt", RandomBytes(static_cast<std::size_t>(200 + i), static_cast<std::uint32_t>(i)));
        WriteFile(at / "b.bin", RandomBytes(70000, static_cast<std::uint32_t>(1000 + i)));
        WriteFile(at / "c.txt", "c" + std::to_string(i));
    }
    const auto setTime = [](const fs::path& path, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    // Folder times well in the past, so that a change of what a folder holds shows in its time.
    for (const auto& entry : fs::recursive_directory_iterator(m_source))
        if (entry.is_directory())
            setTime(entry.path(), kPast);
    Made(ActivityType::Full);

    const fs::path sameSize = m_source / folder(3) / "a.txt";
    std::string bytes = ReadFile(sameSize);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    WriteFile(sameSize, bytes);
    WriteFile(m_source / folder(5) / "b.bin", ReadFile(m_source / folder(5) / "b.bin") + "longer");
    fs::remove(m_source / folder(7) / "c.txt");
    WriteFile(m_source / folder(9) / "new.txt", "added");
    fs::remove(m_source / folder(11) / "a.txt");
    fs::create_symlink("b.bin", m_source / folder(11) / "a.txt");
    fs::permissions(m_source / folder(13) / "b.bin", fs::perms(0600));
    setTime(m_source / folder(15) / "c.txt", kPast + 1000);
    fs::permissions(m_source / folder(22), fs::perms(0700));
    setTime(m_source / folder(24), kPast + 2000);

    const RunOutcome run = Run(ActivityType::Differential);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    const fs::path archive = ToFsPath(run.backup);
    const std::vector<std::string> info = InfoLines(ReadInfoEntry(archive), m_source);
    EXPECT_EQ(Lines(info, "File ").size(), 150u * 3);  // one deleted, one added
    using Set = std::set<std::string>;
    auto changes = ChangeElements(info);
    const auto patched = [&](int i, const char* name) {
        const std::string path = "f" + std::to_string(i % 10) + "\\g" + std::to_string(i) + "\\" + name;
        return "destination=" + path + " patchdata=.patchdata\\" + path + ".hbpinf";
    };
    EXPECT_EQ(changes["FileToBePatched"],
              (Set{patched(3, "a.txt"), patched(5, "b.bin"), patched(13, "b.bin"), patched(15, "c.txt")}));
    EXPECT_EQ(changes["FileForAddition"], (Set{"source=.newfiles\\f9\\g9\\new.txt destination=f9\\g9\\new.txt",
                                               "source=.newfiles\\f1\\g11\\a.txt destination=f1\\g11\\a.txt"}));
    EXPECT_EQ(changes["FileForDeletion"], (Set{"file=f7\\g7\\c.txt"}));
    EXPECT_EQ(changes.count("FolderForAddition"), 0u);
    EXPECT_EQ(changes.count("FolderForDeletion"), 0u);

    // Folder entries for the folders whose mode or time changed, and for no other.
    std::set<std::string> folderEntries;
    for (const std::string& name : EntryNames(archive))
        if (name.back() == '/')
            folderEntries.insert(name);
    EXPECT_EQ(folderEntries, (Set{".newfiles/f1/g11/", ".newfiles/f2/g22/", ".newfiles/f4/g24/", ".newfiles/f7/g7/",
                                  ".newfiles/f9/g9/"}));
    ZipReader reader;
    ASSERT_TRUE(reader.Open(run.backup).Ok());
    const std::optional<std::size_t> modeOnly = reader.Find(".newfiles/f2/g22/");
    const std::optional<std::size_t> timeOnly = reader.Find(".newfiles/f4/g24/");
    ASSERT_TRUE(modeOnly && timeOnly);
    EXPECT_EQ(reader.GetEntry(*modeOnly).facts.mode & 07777, 0700u);
    EXPECT_EQ(reader.GetEntry(*modeOnly).facts.mtime, std::optional<int64_t>(kPast));
    EXPECT_EQ(reader.GetEntry(*timeOnly).facts.mtime, std::optional<int64_t>(kPast + 2000));
    reader.Close();

    EXPECT_EQ(Rebuilt(run.backup), Digest(m_source));
    // Nothing the run staged is left in Harbell's temp folder.
    std::vector<std::string> left;
    const fs::path temp = ToFsPath(GetHarbellTempFolder());
    if (fs::exists(temp))
        for (const auto& entry : fs::recursive_directory_iterator(temp))
            if (!entry.is_directory())
                left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(ChangeBackupTest, IncrementalAfterADifferentialRebuildsItsParentAndItself)
{
    ListDocs();
    WriteStartTree();
    const wxString full = Made(ActivityType::Full);
    MutateScripted();
    const wxString differential = Made(ActivityType::Differential);

    std::string big = ReadFile(m_source / "big.bin");
    big.replace(10, 3, "abc");
    WriteFile(m_source / "big.bin", big);
    fs::remove_all(m_source / "new");
    WriteFile(m_source / "newempty" / "now.txt", "filled");
    fs::remove(m_source / "empty.dat");

    const RunOutcome run = Run(ActivityType::Incremental);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    EXPECT_EQ(ToFsPath(run.backup), BackupFolder() / "_iDocs_15-12-2026-19-56-13.zip");
    EXPECT_TRUE(HasLine(run.shown, "Re-building the most recent backup."));
    EXPECT_TRUE(HasLine(run.lines, "The last backup was a differential backup."));
    EXPECT_TRUE(HasLine(run.lines, "Incremental backup completed successfully."));
    EXPECT_FALSE(HasLine(run.shown, "Incremental backup completed successfully."));
    EXPECT_TRUE(HasLine(run.lines, "File deleted since the last backup: \"empty.dat\""));
    ExpectToolsAccept(ToFsPath(run.backup));

    const std::vector<std::string> info = InfoLines(ReadInfoEntry(ToFsPath(run.backup)), m_source);
    EXPECT_TRUE(HasLine(info, "AssociatedParentBackup ParentBackup=" + differential.utf8_string()));
    auto changes = ChangeElements(info);
    EXPECT_EQ(changes["FileToBePatched"], (std::set<std::string>{"destination=big.bin patchdata=.patchdata\\big.bin.hbpinf"}));
    EXPECT_EQ(changes["FolderForDeletion"], (std::set<std::string>{"folder=new", "folder=new\\deep"}));

    const TreeDigest expected = Digest(m_source);
    EXPECT_EQ(Rebuilt(run.backup), expected);
    EXPECT_EQ(PythonReplay({full, differential, run.backup}), expected);
}

TEST_F(ChangeBackupTest, ABackupWithoutChangesHoldsOnlyItsInformationFile)
{
    ListDocs();
    WriteFile(m_source / "a.txt", "alpha");
    Made(ActivityType::Full);
    const RunOutcome run = Run(ActivityType::Incremental);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    EXPECT_EQ(EntryNames(ToFsPath(run.backup)), std::vector<std::string>{".harbellinfo"});
    for (const char* text : {"Number of new files added: 0.", "Number of old files deleted: 0.",
                             "Number of new folders added: 0.", "Number of old folders deleted: 0."})
        EXPECT_TRUE(HasLine(run.summary, text)) << text;
    EXPECT_EQ(CountLinesStartingWith(run.lines, "Checking for changes: "), 1);
}

// Rebuilding every backup of a chain gives the source tree as it was when the backup
// was made: a chain of four mixing the kinds, and sixteen incrementals of random edits.
TEST_F(ChangeBackupTest, EveryLinkOfAChainRebuildsItsTreeByteForByte)
{
    ListDocs();
    WriteFile(m_source / "big.bin", RandomBytes(2 * 1048576 + 12345, 7));
    for (int i = 0; i < 12; ++i)
        WriteFile(m_source / ("folder" + std::to_string(i % 3)) / ("file" + std::to_string(i) + ".txt"),
                  RandomBytes(static_cast<std::size_t>(500 + 97 * i), static_cast<std::uint32_t>(10 + i)));
    // Only the name at the top of the tree belongs to the backup's information file.
    WriteFile(m_source / "folder1" / ".harbellinfo", "a file of the user's");
    Mutator mutator(m_source, 42);

    std::vector<std::pair<wxString, TreeDigest>> made;
    const wxString full = Made(ActivityType::Full);
    made.emplace_back(full, Digest(m_source, false));
    const ActivityType kinds[] = {ActivityType::Incremental, ActivityType::Differential, ActivityType::Incremental};
    for (ActivityType kind : kinds) {
        mutator.Step();
        made.emplace_back(Made(kind), Digest(m_source));
    }
    for (int link = 0; link < 16; ++link) {
        mutator.Step();
        made.emplace_back(Made(ActivityType::Incremental), Digest(m_source));
    }
    ASSERT_EQ(made.size(), 20u);

    // The full backup keeps no empty folders; every later link does.
    EXPECT_EQ(Rebuilt(made[0].first, {}, false), made[0].second);
    for (std::size_t i = 1; i < made.size(); ++i) {
        SCOPED_TRACE("backup " + std::to_string(i));
        EXPECT_EQ(Rebuilt(made[i].first), made[i].second);
    }

    // The chain of the last backup, as an independent reader follows it.
    std::vector<wxString> chain = {full, made[2].first};
    for (std::size_t i = 3; i < made.size(); ++i)
        chain.push_back(made[i].first);
    EXPECT_EQ(PythonReplay(chain), made.back().second);
}

// What a tree holds, with each file's permission bits and modification time.
TreeDigest DigestWithFacts(const fs::path& root)
{
    TreeDigest digest = Digest(root, false);
    for (auto& [rel, value] : digest) {
        struct stat info {};
        if (value.rfind("link:", 0) != 0 && ::lstat((root / rel).c_str(), &info) == 0)
            value += " mode " + std::to_string(info.st_mode & 07777) + " time " + std::to_string(info.st_mtime);
    }
    return digest;
}

// Whatever earlier links wrote, patched or deleted, each file comes back as its last change
// left it, bytes, mode and time: a file changed in the third link, deleted in the fifth and
// made anew in the seventh; one patched in every link; one deleted for good; a read-only
// one patched; a link pointed elsewhere and then replaced by a file.
TEST_F(ChangeBackupTest, EachFileComesBackAsItsLastChangeLeftIt)
{
    ListDocs();
    const auto put = [&](const std::string& rel, const std::string& bytes, fs::perms mode, std::time_t time) {
        const fs::path path = m_source / rel;
        if (fs::exists(path))
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        WriteFile(path, bytes);
        fs::permissions(path, mode);
        const struct timespec times[2] = {{time, 0}, {time, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const auto edited = [&](const std::string& rel, std::size_t at, std::uint32_t seed) {
        std::string bytes = ReadFile(m_source / rel);
        bytes.replace(at, 10, RandomBytes(10, seed));
        return bytes;
    };
    const std::time_t start = 1700000000;
    const auto rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    put("story.txt", RandomBytes(300000, 51), rw | fs::perms::others_read, start);
    put("steady.bin", RandomBytes(200000, 52), rw, start);
    put("short-lived.txt", RandomBytes(5000, 53), rw, start);
    put("sub/readonly.txt", RandomBytes(70000, 54), fs::perms::owner_read | fs::perms::group_read, start);
    fs::create_symlink("story.txt", m_source / "pointer");

    std::vector<std::pair<wxString, TreeDigest>> made;
    made.emplace_back(Made(ActivityType::Full), DigestWithFacts(m_source));
    for (int link = 1; link <= 7; ++link) {
        const std::time_t at = start + 1000 * link;
        put("steady.bin", edited("steady.bin", 1000 * static_cast<std::size_t>(link), 60u + link), rw, at);
        switch (link) {
        case 2:
            put("short-lived.txt", edited("short-lived.txt", 100, 61), rw, at);
            put("sub/readonly.txt", ReadFile(m_source / "sub" / "readonly.txt") + "appended",
                fs::perms::owner_read | fs::perms::group_read, at);
            break;
        case 3:
            put("story.txt", edited("story.txt", 150000, 62), fs::perms::owner_read | fs::perms::owner_write, at);
            break;
        case 4:
            fs::remove(m_source / "short-lived.txt");
            fs::remove(m_source / "pointer");
            fs::create_symlink("steady.bin", m_source / "pointer");
            break;
        case 5:
            fs::remove(m_source / "story.txt");
            break;
        case 6:
            fs::remove(m_source / "pointer");
            put("pointer", "a file now", rw, at);
            break;
        case 7:
            put("story.txt", RandomBytes(123456, 63), fs::perms::owner_read | fs::perms::others_read, at);
            break;
        }
        made.emplace_back(Made(ActivityType::Incremental), DigestWithFacts(m_source));
    }
    ASSERT_EQ(made.back().second.count("story.txt"), 1u);
    ASSERT_EQ(made[5].second.count("story.txt"), 0u);

    for (std::size_t i = 1; i < made.size(); ++i) {
        SCOPED_TRACE("link " + std::to_string(i));
        const fs::path out = m_home.Home() / ("facts" + std::to_string(i));
        const ChainRebuildResult rebuilt = ChainRebuilder().Rebuild(made[i].first, WxFolder(out));
        ASSERT_TRUE(rebuilt.ok) << rebuilt.message;
        EXPECT_EQ(DigestWithFacts(out), made[i].second);
        fs::remove_all(out);
    }
}

TEST_F(ChangeBackupTest, EncryptedChainIsDecryptedLinkByLink)
{
    const wxString password = wxString::FromUTF8("pässwörd");
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, password);
    ListDocs([](Job& job) { job.EncryptBackups = true; });
    WriteFile(m_source / "doc.txt", RandomBytes(5000, 1));
    WriteFile(m_source / "sub" / "big.bin", RandomBytes(1048576 + 10, 2));

    std::vector<std::pair<wxString, TreeDigest>> made;
    made.emplace_back(Made(ActivityType::Full), Digest(m_source, false));
    WriteFile(m_source / "doc.txt", RandomBytes(5000, 3));
    made.emplace_back(Made(ActivityType::Incremental), Digest(m_source));
    WriteFile(m_source / "added.txt", "added");
    made.emplace_back(Made(ActivityType::Differential), Digest(m_source));
    fs::remove_all(m_source / "sub");
    made.emplace_back(Made(ActivityType::Incremental), Digest(m_source));

    for (const auto& [path, digest] : made) {
        const fs::path file = ToFsPath(path);
        EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("[a-z]{20}\\.zip\\.aes"))) << file;
        EXPECT_EQ(file.parent_path(), BackupFolder());
    }
    // Nothing but the encrypted backups reaches the destination.
    std::size_t kept = 0;
    for (const auto& entry : fs::directory_iterator(BackupFolder())) {
        EXPECT_EQ(entry.path().extension(), ".aes") << entry.path();
        ++kept;
    }
    EXPECT_EQ(kept, made.size());

    EXPECT_EQ(Rebuilt(made[0].first, password, false), made[0].second);
    for (std::size_t i = 1; i < made.size(); ++i)
        EXPECT_EQ(Rebuilt(made[i].first, password), made[i].second) << i;

    // The last incremental names the encrypted differential in the destination as its parent.
    const fs::path plain = m_home.Home() / "last.zip";
    ASSERT_TRUE(AESCryptWorkerThreads::DecryptFile(made[3].first, Wx(plain), password).Ok());
    ExpectToolsAccept(plain);
    const std::vector<std::string> info = InfoLines(ReadInfoEntry(plain), m_source);
    EXPECT_TRUE(HasLine(info, "AssociatedParentBackup ParentBackup=" + made[2].first.utf8_string()));

    const ChainRebuildResult withoutPassword =
        ChainRebuilder().Rebuild(made[3].first, WxFolder(m_home.Home() / "nopassword"));
    EXPECT_FALSE(withoutPassword.ok);
    EXPECT_EQ(withoutPassword.message, "Error: No password set for encrypted backups.");
}

// A saved password changed after the full backup cannot open the encrypted parent: each
// kind of change backup fails, says so, and leaves the destination as it was.
TEST_F(ChangeBackupTest, AWrongSavedPasswordFailsAChangeBackupOfAnEncryptedParent)
{
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "right horse");
    ListDocs([](Job& job) { job.EncryptBackups = true; });
    WriteFile(m_source / "doc.txt", "first");
    Made(ActivityType::Full);
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "wrong horse");
    WriteFile(m_source / "doc.txt", "second");

    for (const ActivityType kind : {ActivityType::Differential, ActivityType::Incremental}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Logger::Get().ClearNotifications();
        const RunOutcome run = Run(kind);
        EXPECT_EQ(run.result.status, OperationStatus::Failed);
        EXPECT_TRUE(run.backup.empty());
        EXPECT_TRUE(HasLine(run.shown, "Decryption failed.")) << Joined(run.shown);
        bool told = false;
        for (const Notification& n : Notifications())
            told |= n.Kind == NotificationType::Error && n.Message == "Error: Your encryption password is incorrect.";
        EXPECT_TRUE(told);
        EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 1);
    }
}

// A job whose comparison mode was never set (3), or holds an unknown value, compares
// contents; a change of size is always a modification.
TEST_F(ChangeBackupTest, EveryComparisonModeFindsEveryModification)
{
    for (int mode : {0, 1, 2, 3, -1, 99}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        JobManager::Get().Reset();
        fs::remove_all(m_home.Home() / "destination");
        fs::remove_all(m_source);
        ListDocs([mode](Job& job) { job.FileComparisonMode = mode; });
        WriteFile(m_source / "same-size.bin", RandomBytes(70000, 1));
        WriteFile(m_source / "resized.txt", "short");
        WriteFile(m_source / "untouched.txt", "keep");
        Made(ActivityType::Full);

        std::string bytes = ReadFile(m_source / "same-size.bin");
        bytes[65000] = static_cast<char>(bytes[65000] ^ 1);
        WriteFile(m_source / "same-size.bin", bytes);
        WriteFile(m_source / "resized.txt", "much longer now");
        const RunOutcome run = Run(ActivityType::Incremental);
        ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
        const auto changes = ChangeElements(InfoLines(ReadInfoEntry(ToFsPath(run.backup)), m_source));
        ASSERT_EQ(changes.count("FileToBePatched"), 1u);
        EXPECT_EQ(changes.at("FileToBePatched"),
                  (std::set<std::string>{"destination=same-size.bin patchdata=.patchdata\\same-size.bin.hbpinf",
                                         "destination=resized.txt patchdata=.patchdata\\resized.txt.hbpinf"}));
        EXPECT_EQ(Rebuilt(run.backup), Digest(m_source));
    }
}

// The parent full backup is read in place: a damaged entry that the comparison needs
// (an unchanged file compared byte by byte or by digest, or the parent version a patch
// is made from) fails the run with the archive's reason; nothing is recorded.
TEST_F(ChangeBackupTest, ADamagedParentEntryFailsTheRun)
{
    struct Case {
        int mode;
        const char* damaged;
        ActivityType kind;
    };
    const Case kCases[] = {
        {0, "kept.bin", ActivityType::Differential}, {1, "kept.bin", ActivityType::Incremental},
        {0, "edited.bin", ActivityType::Incremental}, {1, "edited.bin", ActivityType::Differential},
        {2, "edited.bin", ActivityType::Differential}, {2, "edited.bin", ActivityType::Incremental},
    };
    for (const Case& c : kCases) {
        const bool differential = c.kind == ActivityType::Differential;
        SCOPED_TRACE(std::string(c.damaged) + " mode " + std::to_string(c.mode) +
                     (differential ? " differential" : " incremental"));
        JobManager::Get().Reset();
        fs::remove_all(m_home.Home() / "destination");
        fs::remove_all(m_source);
        ListDocs([&c](Job& job) { job.FileComparisonMode = c.mode; });
        WriteFile(m_source / "kept.bin", RandomBytes(90000, 3));
        WriteFile(m_source / "edited.bin", RandomBytes(90000, 4));
        const wxString full = Made(ActivityType::Full);

        std::string bytes = ReadFile(m_source / "edited.bin");
        bytes[80000] = static_cast<char>(bytes[80000] ^ 1);  // same size, after the damaged middle
        WriteFile(m_source / "edited.bin", bytes);
        const ToolResult damaged = RunTool(
            {Python(), ProjectSourceDir() + "/tests/core/restore/damage_backup.py", "flip", full.utf8_string(), c.damaged});
        ASSERT_EQ(damaged.exitCode, 0) << damaged.output;

        const RunOutcome run = Run(c.kind);
        EXPECT_EQ(run.status, "Failed") << Joined(run.shown);
        EXPECT_TRUE(run.backup.empty());
        const std::string line = (differential ? "Error: The last full backup \"" : "Error: The last backup \"") +
                                 full.utf8_string() + "\" could not be unpacked.";
        bool shown = false;
        for (const std::string& text : run.shown)
            shown = shown || text.rfind(line, 0) == 0;
        EXPECT_TRUE(shown) << Joined(run.shown);
        EXPECT_EQ(std::distance(fs::directory_iterator(BackupFolder()), fs::directory_iterator()), 1);
    }
}

// A file that cannot be read is left out with a warning, not marked deleted, and
// everything else is backed up: the chain keeps the parent's version, the last one read.
// A link to it is stored as a link all the same; a new file that cannot be read is not
// listed as added.
TEST_F(ChangeBackupTest, AnUnreadableSourceFileIsLeftOutWithAWarning)
{
    ListDocs();
    WriteFile(m_source / "fine.txt", "fine");
    WriteFile(m_source / "was readable.txt", "read by anyone for the full backup");
    fs::create_symlink("was readable.txt", m_source / "was readable.lnk");
    Made(ActivityType::Full);
    fs::permissions(m_source / "was readable.txt", fs::perms::none);
    WriteFile(m_source / "fine.txt", "changed since the full backup");
    WriteUnreadableFile(m_source / "newlocked.txt");
    fs::create_symlink("newlocked.txt", m_source / "newlocked.lnk");
    TreeDigest expected = Digest(m_source);
    expected.erase("newlocked.txt");

    for (ActivityType kind : {ActivityType::Differential, ActivityType::Incremental, ActivityType::Incremental}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::optional<RunOutcome> run = RunUnableToRead(kind, m_source / "newlocked.txt");
        if (!run)
            GTEST_SKIP() << "a file at mode 000 can still be read here";
        const std::string words = kind == ActivityType::Differential ? "since the last full backup" : "since the last backup";
        EXPECT_EQ(run->status, "Completed with Warnings") << Joined(run->shown);
        ASSERT_FALSE(run->backup.empty()) << Joined(run->shown);
        EXPECT_EQ(run->result.warnings, 2);
        for (const std::string name : {"was readable.txt", "newlocked.txt"}) {
            EXPECT_EQ(CountLinesStartingWith(run->shown, "Warning: File not backed up: \"" + name + "\"."), 1)
                << Joined(run->shown);
            EXPECT_EQ(CountLinesStartingWith(run->lines, "File deleted " + words + ": \"" + name + "\""), 0);
            EXPECT_EQ(CountLinesStartingWith(run->lines, "File added " + words + ": \"" + name + "\""), 0);
        }
        EXPECT_EQ(CountLinesStartingWith(run->shown, "Error:"), 0) << Joined(run->shown);
        if (kind == ActivityType::Differential) {
            EXPECT_TRUE(HasLine(run->lines, "File added " + words + ": \"newlocked.lnk\"")) << Joined(run->lines);
        }
        const std::optional<TreeDigest> rebuilt = Rebuilt(run->backup);
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(*rebuilt, expected);
    }
}

// A file that cannot be read is never taken as unchanged, even when its size, mode and
// time are those of the last backup: it is warned of and keeps the parent's version.
TEST_F(ChangeBackupTest, AnUnreadableFileWithTheParentsFactsIsWarnedOf)
{
    ListDocs();
    WriteUnreadableFile(m_source / "locked.txt", "read by root for the full backup");
    WriteFile(m_source / "fine.txt", "fine");
    Made(ActivityType::Full);
    const std::optional<RunOutcome> run = RunUnableToRead(ActivityType::Differential, m_source / "locked.txt");
    if (!run)
        GTEST_SKIP() << "a file at mode 000 can still be read here";
    EXPECT_EQ(run->status, "Completed with Warnings") << Joined(run->shown);
    EXPECT_EQ(CountLinesStartingWith(run->shown, "Warning: File not backed up: \"locked.txt\"."), 1)
        << Joined(run->shown);
    const std::optional<TreeDigest> rebuilt = Rebuilt(run->backup);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(*rebuilt, Digest(m_source));
}

// A link to nothing among the sources is a link like any other: it is stored as one,
// never followed, and comes back as the same link.
TEST_F(ChangeBackupTest, ALinkToNothingIsStoredAndComesBackAsALink)
{
    ListDocs();
    WriteFile(m_source / "a.txt", "alpha");
    Made(ActivityType::Full);
    fs::create_symlink("nowhere.txt", m_source / "dangling.txt");
    WriteFile(m_source / "b.txt", "beta");
    const RunOutcome run = Run(ActivityType::Incremental);
    EXPECT_EQ(run.status, "Successful") << Joined(run.shown);
    EXPECT_TRUE(HasLine(run.lines, "File added since the last backup: \"dangling.txt\"")) << Joined(run.lines);
    const std::optional<TreeDigest> rebuilt = Rebuilt(run.backup);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->at("dangling.txt"), "link:nowhere.txt");
    EXPECT_EQ(*rebuilt, Digest(m_source));
}

// A parent version that cannot be read, and a patch that cannot be made, store the
// current file whole; the backup still rebuilds the tree.
TEST_F(ChangeBackupTest, FilesWithoutAUsablePatchAreStoredWhole)
{
    ListDocs();
    WriteFile(m_source / "doc.txt", RandomBytes(3000, 1));
    const std::string longest(NAME_MAX, 'n');  // no room for the names of its patch files
    WriteFile(m_source / longest, RandomBytes(3000, 2));
    const wxString full = Made(ActivityType::Full);
    WriteFile(m_source / "doc.txt", RandomBytes(3000, 3));
    WriteFile(m_source / longest, RandomBytes(3000, 4));

    // The parent's tree with its doc.txt unreadable, compared on a listed run.
    const fs::path previous = m_home.Home() / "previous";
    ASSERT_TRUE(ExtractZipToFolder(full, WxFolder(previous)).status.Ok());
    fs::remove(previous / "doc.txt");
    fs::create_symlink("doc.txt", previous / "doc.txt");
    const fs::path staging = m_home.Home() / "staging";
    fs::create_directories(staging);

    ScriptedWorkers workers;
    ScopedInstance<BackupWorkers> useWorkers(workers);
    std::optional<ComparisonOutcome> outcome;
    workers.SetBody([&](BackupEngine&, ActivityType, Job& job) {
        ComparisonEngine engine(WxFolder(previous), *GetScanRoots(job), ActivityType::Incremental, job,
                                *RunLog::Get().Find(RunKind::Backup, job.Title), Clock::Get().Now());
        engine.SetStagingFolder(WxFolder(staging));
        engine.SetParentBackup(full);
        outcome = engine.Run();
        EXPECT_EQ(engine.GetCounts().storedWhole, 2);
        EXPECT_EQ(engine.GetCounts().modifiedFiles, 2);
        EXPECT_EQ(engine.GetCounts().addedFiles, 0);
        return OperationStatus::Successful;
    });
    const RunOutcome run = Run(ActivityType::Full);
    ASSERT_EQ(outcome, ComparisonOutcome::Completed) << Joined(run.shown);
    ASSERT_FALSE(run.backup.empty());
    EXPECT_TRUE(HasLine(run.lines, "File modified since the last backup: \"doc.txt\""));
    const auto changes = ChangeElements(InfoLines(ReadInfoEntry(ToFsPath(run.backup)), m_source));
    EXPECT_EQ(changes.count("FileToBePatched"), 0u);
    EXPECT_EQ(changes.at("FileForAddition"),
              (std::set<std::string>{"source=.newfiles\\doc.txt destination=doc.txt",
                                     "source=.newfiles\\" + longest + " destination=" + longest}));
    EXPECT_EQ(Rebuilt(run.backup), Digest(m_source, false));
}

// Archives that cannot be written or encrypted end the run as failed with a shown line
// and an error notification, never as successful or canceled, and record nothing.
TEST_F(ChangeBackupTest, NoArchiveMeansAFailedRun)
{
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, "secret");
    ListDocs();
    WriteFile(m_source / "a.txt", "alpha");
    Made(ActivityType::Full);
    WriteFile(m_source / "a.txt", "alphabet");

    // The name this run would write is taken already: an existing backup is never replaced;
    // the run takes the next free second instead.
    fs::create_directories(BackupFolder() / "_iDocs_15-12-2026-19-55-13.zip");
    RunOutcome run = Run(ActivityType::Incremental);
    EXPECT_EQ(run.status, "Successful") << Joined(run.shown);
    EXPECT_EQ(run.backup, Wx(BackupFolder() / "_iDocs_15-12-2026-19-55-14.zip"));
    EXPECT_TRUE(fs::is_directory(BackupFolder() / "_iDocs_15-12-2026-19-55-13.zip"));
    fs::remove(BackupFolder() / "_iDocs_15-12-2026-19-55-13.zip");

    // Encryption fails: the random source refuses the encryption's draws.
    class RefusingRandom final : public RandomSource {
    public:
        void Fill(void* buffer, std::size_t size) override
        {
            if (size == 32)
                throw std::runtime_error("no randomness");
            m_inner.Fill(buffer, size);
        }

    private:
        FakeRandom m_inner;
    } refusing;
    ScopedInstance<RandomSource> useRandom(refusing);
    Job job = Docs();
    job.EncryptBackups = true;
    JobManager::Get().Reset();
    JobManager::Get().AddToJobsList(job);
    run = Run(ActivityType::Differential);
    EXPECT_EQ(run.status, "Failed");
    EXPECT_TRUE(run.backup.empty());
    EXPECT_TRUE(HasLine(run.shown, "Encryption failed.")) << Joined(run.shown);
    for (const auto& entry : fs::directory_iterator(BackupFolder()))
        EXPECT_EQ(entry.path().extension(), ".zip") << entry.path();
}

// An archive write that fails (the disk fills up) and a destination that is gone fail
// differential and incremental runs alike: nothing recorded, nothing left behind.
TEST_F(ChangeBackupTest, AnArchiveThatCannotBeWrittenFailsTheRun)
{
    ListDocs();
    WriteFile(m_source / "a.txt", "alpha");
    Made(ActivityType::Full);
    // Two added files, each staged whole below the limit; the archive holding both is not.
    constexpr rlim_t kLimit = 200 * 1024;
    WriteFile(m_source / "new1.bin", RandomBytes(150 * 1024, 1));
    WriteFile(m_source / "new2.bin", RandomBytes(150 * 1024, 2));
    const fs::path destination = m_home.Home() / "destination";
    const fs::path away = m_home.Home() / "unplugged";

    struct Case {
        const char* name;
        ActivityType type;
        bool diskFull;  // otherwise the destination is gone
    };
    // The destination is unplugged once the changes are found, as the archive is about to
    // be written.
    std::atomic<bool> unplug{false};
    RunLog::Get().SetListener([&](RunKind, const wxString&, const wxString& text, bool show) {
        if (!show)
            return;
        if (unplug && text.StartsWith("Saving changes made since the last"))
            fs::rename(destination, away);
        std::lock_guard<std::mutex> guard(m_shownLock);
        m_shown.push_back(text.utf8_string());
    });
    const Case cases[] = {
        {"differential, disk full", ActivityType::Differential, true},
        {"incremental, disk full", ActivityType::Incremental, true},
        {"differential, destination gone", ActivityType::Differential, false},
        {"incremental, destination gone", ActivityType::Incremental, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t recorded = Docs().Backups.size();
        const std::set<fs::path> before = [&] {
            std::set<fs::path> names;
            for (const auto& entry : fs::directory_iterator(BackupFolder()))
                names.insert(entry.path());
            return names;
        }();
        RunOutcome run;
        if (c.diskFull) {
            FileSizeLimit limit(kLimit);
            run = Run(c.type);
        } else {
            unplug = true;
            run = Run(c.type);
            unplug = false;
            EXPECT_FALSE(fs::exists(destination)) << "nothing is created in place of the destination";
            EXPECT_EQ(CountLinesStartingWith(run.shown, "Error: The backup destination \""), 1) << Joined(run.shown);
            fs::rename(away, destination);
        }
        EXPECT_EQ(run.status, "Failed") << Joined(run.shown);
        EXPECT_TRUE(run.backup.empty());
        EXPECT_EQ(Docs().Backups.size(), recorded);
        EXPECT_FALSE(run.shown.empty());
        if (c.diskFull) {
            EXPECT_EQ(CountLinesStartingWith(run.shown, "Error: The backup archive could not be written."), 1)
                << Joined(run.shown);
        }
        std::set<fs::path> after;
        for (const auto& entry : fs::directory_iterator(BackupFolder()))
            after.insert(entry.path());
        EXPECT_EQ(after, before) << "a failed run leaves no archive behind";
    }
    // With room again the same changes back up.
    Made(ActivityType::Differential);
}

// Words stored as data stay English whatever the interface language: every kind of
// backup records "Local", in the catalogue and in the job, and an upload "Remote".
TEST_F(ChangeBackupTest, StoredWordsAreNeverTranslated)
{
    const ScopedTranslations german({{"Local", "Lokal"}, {"Remote", "Entfernt"}, {"Full", "Voll"},
                                     {"Differential", "Differenziell"}, {"Incremental", "Inkrementell"}});
    ASSERT_EQ(wxGetTranslation("Local"), "Lokal") << "the catalogue is in use";
    ListDocs();
    WriteFile(m_source / "a.txt", "alpha");
    Made(ActivityType::Full);
    WriteFile(m_source / "a.txt", "alphabet");
    Made(ActivityType::Differential);
    WriteFile(m_source / "b.txt", "beta");
    const wxString last = Made(ActivityType::Incremental);

    Job job = Docs();
    ASSERT_EQ(job.Backups.size(), 3u);
    for (const auto& [date, entry] : job.Backups)
        EXPECT_EQ(entry.SyncStatus, "Local") << entry.Path;
    const std::string catalogue = ReadFile(ToFsPath(BackupEngine::GetBackupsFilePath(job)));
    for (const char* type : {"Full", "Differential", "Incremental"})
        EXPECT_NE(catalogue.find(std::string("Type=\"") + type + "\""), std::string::npos) << catalogue;
    EXPECT_EQ(catalogue.find("SyncStatus=\"Lokal\""), std::string::npos) << catalogue;
    EXPECT_EQ(catalogue.find("Voll"), std::string::npos) << catalogue;

    job.SetBackupSyncStatus(last, StorageService::FTP);
    EXPECT_EQ(job.Backups.rbegin()->second.SyncStatus, "Remote");
    job.SetBackupSyncStatus(last, StorageService::Local);
    EXPECT_EQ(job.Backups.rbegin()->second.SyncStatus, "Local");
}

// The newest backup is a mirror folder: the incremental builds on the newest archive.
TEST_F(ChangeBackupTest, AMirrorIsNeverTheParent)
{
    ListDocs();
    WriteFile(m_source / "a.txt", "alpha");
    const wxString full = Made(ActivityType::Full);
    const fs::path mirror = BackupFolder() / "Mirror Backup - Basic Mirror";
    fs::create_directories(mirror);
    Job job = Docs();
    JobManager::Get().SetBackupEntry(job, m_clock.Now() + wxTimeSpan::Seconds(30), Wx(mirror) + "/", "Mirror", 0,
                                     "Local", std::vector<bool>(5, false));
    WriteFile(m_source / "b.txt", "beta");

    const RunOutcome run = Run(ActivityType::Incremental);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    const std::vector<std::string> info = InfoLines(ReadInfoEntry(ToFsPath(run.backup)), m_source);
    EXPECT_TRUE(HasLine(info, "AssociatedParentBackup ParentBackup=" + full.utf8_string()));
    EXPECT_EQ(Rebuilt(run.backup), Digest(m_source));
}

// An incremental backup whose last backup cannot be rebuilt (its full base is gone) fails
// and marks the job's row Failed; the runs that built the chain never did.
TEST_F(ChangeBackupTest, AParentThatCannotBeRebuiltMarksTheJobsRowFailed)
{
    JobRowStatuses rows;
    ScopedInstance<JobListView> useRows{rows};
    ListDocs();
    WriteFile(m_source / "a.txt", "alpha");
    const wxString full = Made(ActivityType::Full);
    WriteFile(m_source / "b.txt", "beta");
    Made(ActivityType::Differential);
    EXPECT_FALSE(rows.Showed("Docs", JobStatus::Failed));
    EXPECT_TRUE(rows.Showed("Docs", JobStatus::Running));

    fs::remove(ToFsPath(full));
    WriteFile(m_source / "c.txt", "gamma");
    rows.Take();
    const RunOutcome run = Run(ActivityType::Incremental);
    EXPECT_EQ(run.status, "Failed") << Joined(run.shown);
    EXPECT_TRUE(HasLine(run.shown, "Backup failed: The most recent backup could not be re-built.")) << Joined(run.shown);
    EXPECT_TRUE(rows.Showed("Docs", JobStatus::Failed));
}

// A job of a folder and a file source keeps both under their names; a folder excluded
// later is reported deleted with its files.
TEST_F(ChangeBackupTest, SeveralSourcesKeepTheirLayout)
{
    const fs::path photos = m_home.Home() / "sources" / "Photos";
    const fs::path note = m_home.Home() / "sources" / "note.txt";
    WriteFile(photos / "a.jpg", RandomBytes(4000, 1));
    WriteFile(photos / "raw" / "b.raw", RandomBytes(4000, 2));
    WriteFile(note, "note");
    ListDocs([&](Job& job) {
        job.BackupSources.clear();
        job.AddSource(SourceKind::Folder, WxFolder(photos));
        job.AddSource(SourceKind::File, Wx(note));
    });
    Made(ActivityType::Full);

    WriteFile(photos / "a.jpg", RandomBytes(4000, 3));
    WriteFile(note, "note, longer");
    Job job = Docs();
    job.AddExcludedFolder(WxFolder(photos / "raw"));
    JobManager::Get().Reset();
    JobManager::Get().AddToJobsList(job);

    const RunOutcome run = Run(ActivityType::Incremental);
    ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
    const auto changes = ChangeElements(InfoLines(ReadInfoEntry(ToFsPath(run.backup)), m_home.Home() / "sources"));
    EXPECT_EQ(changes.at("FileToBePatched"),
              (std::set<std::string>{"destination=Photos\\a.jpg patchdata=.patchdata\\Photos\\a.jpg.hbpinf",
                                     "destination=note.txt patchdata=.patchdata\\note.txt.hbpinf"}));
    EXPECT_EQ(changes.at("FileForDeletion"), (std::set<std::string>{"file=Photos\\raw\\b.raw"}));
    EXPECT_EQ(changes.at("FolderForDeletion"), (std::set<std::string>{"folder=Photos\\raw"}));
    const TreeDigest sources = Digest(m_home.Home() / "sources");
    EXPECT_EQ(Rebuilt(run.backup),
              (TreeDigest{{"Photos/", ""}, {"Photos/a.jpg", sources.at("Photos/a.jpg")}, {"note.txt", sources.at("note.txt")}}));
}

TEST_F(ChangeBackupTest, PathsThatChangedBetweenFileAndFolderAreReplaced)
{
    // A path that turned from a file into a folder, and one the other way round, are
    // deleted and added again: the change backup is made and rebuilds the source.
    ListDocs();
    WriteFile(m_source / "x", "file");
    WriteFile(m_source / "y" / "inside.txt", "a folder first");
    Made(ActivityType::Full);
    fs::remove(m_source / "x");
    WriteFile(m_source / "x" / "inside.txt", "now a folder");
    fs::remove_all(m_source / "y");
    WriteFile(m_source / "y", "now a file");
    const RunOutcome run = Run(ActivityType::Incremental);
    EXPECT_EQ(run.status, "Successful") << Joined(run.shown);
    EXPECT_EQ(Rebuilt(run.backup), Digest(m_source));
}

TEST_F(ChangeBackupTest, RefusedRuns)
{
    // An encrypting job without a saved password.
    ListDocs();
    Made(ActivityType::Full);
    Job job = Docs();
    job.EncryptBackups = true;
    JobManager::Get().Reset();
    JobManager::Get().AddToJobsList(job);
    const RunOutcome run = Run(ActivityType::Differential);
    EXPECT_EQ(run.status, "Failed");
    EXPECT_TRUE(HasLine(run.shown, "Error: No password set for encrypted backups."));
}

}  // namespace

namespace {

// Every range and value a run gives its bar, in order; passes them on to the run log.
class GaugeRecorder final : public BackupObserver {
public:
    struct Mark {
        bool range;
        int count;
    };
    void OnLine(::Run& run, const wxString& text, bool shown) override { Default().OnLine(run, text, shown); }
    void OnSummaryText(::Run& run, const wxString& text, SummaryKind kind) override
    {
        Default().OnSummaryText(run, text, kind);
    }
    void OnRange(::Run& run, int range) override
    {
        Add({true, range});
        Default().OnRange(run, range);
    }
    void OnProgress(::Run& run, int value) override
    {
        Add({false, value});
        Default().OnProgress(run, value);
    }
    void OnFinished(const Job& job, const BackupOutcome& outcome) override { Default().OnFinished(job, outcome); }

    std::vector<Mark> Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_marks, {});
    }

private:
    void Add(Mark mark)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_marks.push_back(mark);
    }
    std::mutex m_lock;
    std::vector<Mark> m_marks;
    ScopedInstance<BackupObserver> m_use{*this};
};

// The ranges of a run's steps, each a stretch of values that never falls. Every value
// lies within the range set last, and every step ends with its bar full. The run's own
// end (range and value 100) is left out.
std::vector<int> GaugeSteps(std::vector<GaugeRecorder::Mark> marks)
{
    std::vector<int> steps;
    EXPECT_GE(marks.size(), 2u);
    if (marks.size() < 2)
        return steps;
    EXPECT_TRUE(marks[marks.size() - 2].range && marks[marks.size() - 2].count == 100);
    EXPECT_TRUE(!marks.back().range && marks.back().count == 100);
    marks.resize(marks.size() - 2);
    std::optional<int> range;
    int value = 0;
    int valueRange = 0;    // the range when the last value came
    bool started = false;  // a value was given under the range
    const auto endStep = [&]() {
        if (started) {
            EXPECT_EQ(value, valueRange) << "a step ended with its bar short of full";
            steps.push_back(valueRange);
        }
    };
    for (const GaugeRecorder::Mark& mark : marks) {
        if (mark.range) {
            range = mark.count;
            continue;
        }
        EXPECT_TRUE(range.has_value()) << "a value before any range";
        if (started && mark.count < value) {
            endStep();
            started = false;
        }
        if (range) {
            EXPECT_LE(mark.count, *range) << "the bar ran past its end";
        }
        value = mark.count;
        valueRange = range.value_or(0);
        started = true;
    }
    endStep();
    return steps;
}

}  // namespace

// The bar of every kind of run fills to its end at each step: the walk of a full backup
// or a mirror counts the files it takes, not those the filters leave out; a change
// backup counts the files it compares and the ones found deleted, then the entries it
// writes.
TEST_F(ChangeBackupTest, TheBarOfEveryRunEndsFullAtEachStep)
{
    ListDocs([](Job& job) {
        job.ExcludedFileFilter = "*.tmp";
        job.SourceFileCount = 2;  // counted before the sources grew, without the filter
    });
    WriteTree(m_source, {{"a.txt", "alpha"},
                         {"b.txt", "beta"},
                         {"sub/c.txt", "gamma"},
                         {"sub/skip.tmp", "left out"},
                         {"old/e.txt", "epsilon"}});
    // Made an hour ago, so a folder whose file is added later always has a new time,
    // however soon the change follows the full backup.
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_source))
        fs::last_write_time(entry.path(), anHourAgo);
    fs::last_write_time(m_source, anHourAgo);
    GaugeRecorder gauge;
    struct Case {
        const char* name;
        ActivityType type;
        std::function<void(const fs::path&)> change;
        std::vector<int> steps;
    };
    const Case kCases[] = {
        // Four files taken of five.
        {"full", ActivityType::Full, [](const fs::path&) {}, {4}},
        // Four current files (a modified, f added) and old/e.txt deleted; then the
        // information file, f's copy, a's patch (its facts and its data) and the entry
        // of sub, whose time changed.
        {"differential", ActivityType::Differential,
         [](const fs::path& s) {
             WriteFile(s / "a.txt", "alpha, longer now");
             WriteFile(s / "sub" / "f.txt", "phi");
             fs::remove_all(s / "old");
         },
         {5, 5}},
        // Against the differential: b.txt deleted, a new folder with a file; the new
        // folder's entry comes with the copy.
        {"incremental", ActivityType::Incremental,
         [](const fs::path& s) {
             fs::remove(s / "b.txt");
             WriteFile(s / "new" / "g.txt", "gee");
         },
         {5, 3}},
        {"incremental without changes", ActivityType::Incremental, [](const fs::path&) {}, {4, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.change(m_source);
        gauge.Take();
        const RunOutcome run = Run(c.type);
        ASSERT_EQ(run.status, "Successful") << Joined(run.shown);
        EXPECT_EQ(GaugeSteps(gauge.Take()), c.steps);
    }

    SCOPED_TRACE("mirror");
    gauge.Take();
    Job job = Docs();
    const std::shared_future<BackupOutcome> mirrored = BackupEngine::Get().CreateMirrorBackup(job);
    WaitForEngine();
    ASSERT_EQ(mirrored.get().status, OperationStatus::Successful);
    // The walk takes four files, and the copy writes the four.
    EXPECT_EQ(GaugeSteps(gauge.Take()), (std::vector<int>{4, 4}));
}
