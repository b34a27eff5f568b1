#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

#include "core/common/FileCounter.h"
#include "core/common/FileLister.h"
#include "core/common/FileUtils.h"
#include "core/common/HoleWriter.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

namespace {

const char kNonAscii[] = "Übersicht données.txt";

wxString W(const fs::path& path)
{
    return FromFsPath(path);
}

std::set<std::string> Listed(const fs::path& root)
{
    wxArrayString files;
    FileLister(&files, W(root) + "/").Run();
    std::set<std::string> relative;
    const std::string prefix = root.native() + "/";
    for (const wxString& file : files) {
        const std::string bytes = ToFsBytes(file);
        EXPECT_EQ(bytes.rfind(prefix, 0), 0u) << bytes;
        EXPECT_EQ(bytes.find("//"), std::string::npos) << bytes;
        relative.insert(bytes.substr(prefix.size()));
    }
    EXPECT_EQ(relative.size(), files.size()) << "listed twice";
    return relative;
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

void SetModificationTime(const fs::path& path, fs::file_time_type when)
{
    fs::last_write_time(path, when);
}

class FileUtils : public ::testing::Test {
protected:
    TempDir m_temp;
    fs::path Path(const std::string& relative) const { return m_temp.Path() / relative; }
};

}  // namespace

TEST_F(FileUtils, ListsCountsAndMeasuresATree)
{
    const TestTree tree{
        {"a.txt", "alpha"},
        {".hidden", "h"},
        {"sub/b.txt", "bravo!"},
        {"sub/deeper/c.bin", RandomBytes(70000, 3)},
        {std::string("sub/") + kNonAscii, "non-ascii"},
        {"empty/", ""},
    };
    WriteTree(Path("src"), tree);
    EXPECT_EQ(Listed(Path("src")), (std::set<std::string>{"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.bin",
                                                           std::string("sub/") + kNonAscii}));
    EXPECT_EQ(CountFilesInFolder(W(Path("src")) + "/"), 5);

    uint64_t counter = 10;
    EXPECT_EQ(GetFolderSize(W(Path("src")) + "/", counter), 5u + 1u + 6u + 70000u + 9u);
    EXPECT_EQ(counter, 15u);

    FileCounter many;
    many.CountFolder(W(Path("src")));
    many.CountFolder(W(Path("src/sub")));
    EXPECT_EQ(many.GetCount(), 8u);

    fs::create_directories(Path("void"));
    counter = 3;
    EXPECT_EQ(CountFilesInFolder(W(Path("void")) + "/"), 0);
    EXPECT_EQ(GetFolderSize(W(Path("void")) + "/", counter), 0u);
    EXPECT_EQ(counter, 3u);
    EXPECT_EQ(CountFilesInFolder(W(Path("missing")) + "/"), 0);
    EXPECT_EQ(CountFilesInFolder(""), 0);
}

TEST_F(FileUtils, WalkVisitsEachFolderAtTheMomentItIsMet)
{
    WriteTree(Path("src"), {{"x/1", "1"}, {"x/y/2", "2"}, {"x/y/3", "3"}, {"z/4", "4"}});
    wxArrayString files;
    FileLister(&files, W(Path("src")) + "/").Run();
    ASSERT_EQ(files.size(), 4u);
    // Whatever order the directory gives, one folder's files are never interleaved with another's.
    std::vector<std::string> tops;
    for (const wxString& file : files) {
        const std::string top = ToFsBytes(file).substr(Path("src").native().size() + 1, 1);
        if (tops.empty() || tops.back() != top)
            tops.push_back(top);
    }
    EXPECT_EQ(tops.size(), 2u);
}

TEST_F(FileUtils, ListsLinksAsFilesAndNeverEntersThem)
{
    WriteTree(Path("src"), {{"a.txt", "a"}, {"sub/b.txt", "b"}, {"other/c.txt", "c"}});
    WriteTree(Path("outside"), {{"far.txt", "far away"}});
    fs::create_directory_symlink(Path("src"), Path("src/loop"));             // back to the root
    fs::create_directory_symlink("..", Path("src/sub/up"));                 // back to the parent
    fs::create_directory_symlink("../other", Path("src/sub/side"));          // to a folder of the tree
    fs::create_directory_symlink(Path("outside"), Path("src/out"));         // to a folder outside it
    fs::create_symlink(Path("src/a.txt"), Path("src/file-link"));
    fs::create_symlink("nowhere", Path("src/dangling"));
    ASSERT_EQ(::mkfifo(Path("src/pipe").c_str(), 0600), 0);  // would block a reader

    const std::set<std::string> expected{"a.txt",  "sub/b.txt",   "other/c.txt", "loop",    "sub/up",
                                         "sub/side", "out",       "file-link",   "dangling"};
    EXPECT_EQ(Listed(Path("src")), expected);
    EXPECT_EQ(CountFilesInFolder(W(Path("src")) + "/"), 9);
    // A link measures its target text.
    const uint64_t links = Path("src").native().size() + 2 + 8 + Path("outside").native().size() +
                           Path("src/a.txt").native().size() + 7;
    uint64_t counter = 0;
    EXPECT_EQ(GetFolderSize(W(Path("src")), counter), 3u + links);
    EXPECT_EQ(counter, 9u);

    // find without -L lists the same files and links.
    if (HaveTool("find")) {
        const ToolResult found = RunTool({"find", Path("src").native(), "(", "-type", "f", "-o", "-type", "l", ")"});
        std::set<std::string> byFind;
        std::istringstream lines(found.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(Path("src").native() + "/", 0) == 0)
                byFind.insert(line.substr(Path("src").native().size() + 1));
        }
        EXPECT_EQ(byFind, expected);
    }

    // The top folder itself may be a link.
    fs::create_directory_symlink(Path("src/sub"), Path("sub-link"));
    EXPECT_EQ(Listed(Path("sub-link")), (std::set<std::string>{"b.txt", "up", "side"}));
}

TEST_F(FileUtils, NamesThatAreNotUtf8AreNeverDropped)
{
    const std::string odd = "caf\xe9 legacy.txt";  // Latin-1 bytes from another system
    WriteTree(Path("src"), {{odd, "latin-1 name"}, {kNonAscii, "utf-8 name"}});
    EXPECT_EQ(Listed(Path("src")), (std::set<std::string>{odd, kNonAscii}));
    const FolderCopyResult copied = CopyFolder(W(Path("src")), W(Path("dst")));
    EXPECT_TRUE(copied.Ok());
    ExpectTree(Path("dst"), {{odd, "latin-1 name"}, {kNonAscii, "utf-8 name"}});
    EXPECT_EQ(GetFileSize(W(Path("src") / odd)), 12);
}

TEST_F(FileUtils, FileSizes)
{
    WriteFile(Path("empty"), "");
    WriteFile(Path("ten"), "0123456789");
    fs::create_directories(Path("folder"));
    fs::create_symlink(Path("ten"), Path("link"));
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        wxString path;
        int64_t expected;
    } kCases[] = {
        {"empty file", W(Path("empty")), 0},
        {"file", W(Path("ten")), 10},
        {"link to a file", W(Path("link")), 10},
        {"folder", W(Path("folder")), -1},
        {"empty path", "", -1},
        {"missing", W(Path("missing")), -1},
        {"pipe (must not block)", W(Path("pipe")), -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileSize(c.path), c.expected);
    }
    if (!RunningAsRoot()) {
        WriteFile(Path("locked"), "secret");
        fs::permissions(Path("locked"), fs::perms::none);
        EXPECT_EQ(GetFileSize(W(Path("locked"))), -1);
    }
}

TEST_F(FileUtils, CopyFolderCopiesFilesAndReportsFailures)
{
    const TestTree tree{
        {"a.txt", "alpha"},
        {"sub/deep/b.bin", RandomBytes((2 << 20) + 1, 11)},
        {std::string("sub/") + kNonAscii, "é"},
        {"empty/", ""},
    };
    WriteTree(Path("src"), tree);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    SetModificationTime(Path("src/a.txt"), old);
    fs::permissions(Path("src/a.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteTree(Path("dst"), {{"a.txt", "old content"}, {"keep.txt", "kept"}});

    const FolderCopyResult result = CopyFolder(W(Path("src")) + "/", W(Path("dst")) + "/");
    EXPECT_TRUE(result.sourceFound);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_TRUE(result.Ok());
    ExpectTree(Path("dst"), {{"a.txt", "alpha"},
                             {"keep.txt", "kept"},
                             {"sub/deep/b.bin", tree.at("sub/deep/b.bin")},
                             {std::string("sub/") + kNonAscii, "é"}});
    EXPECT_FALSE(fs::exists(Path("dst/empty")));
    EXPECT_EQ(fs::last_write_time(Path("dst/a.txt")), old);
    EXPECT_EQ(fs::status(Path("dst/a.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const FolderCopyResult missing = CopyFolder(W(Path("nothing")) + "/", W(Path("made/anyway")) + "/");
    EXPECT_FALSE(missing.sourceFound);
    EXPECT_FALSE(missing.Ok());
    EXPECT_TRUE(fs::is_directory(Path("made/anyway")));

    // A dangling link and a target that is in the way fail; everything else is copied.
    fs::create_symlink(Path("gone"), Path("src/dangling"));
    fs::create_directories(Path("dst2/sub/deep/b.bin"));
    std::set<wxString> expectedFailures{W(Path("src/dangling")), W(Path("src/sub/deep/b.bin"))};
    if (!RunningAsRoot()) {
        WriteFile(Path("src/locked.txt"), "unreadable");
        fs::permissions(Path("src/locked.txt"), fs::perms::none);
        expectedFailures.insert(W(Path("src/locked.txt")));
    }
    const FolderCopyResult partial = CopyFolder(W(Path("src")), W(Path("dst2")));
    EXPECT_TRUE(partial.sourceFound);
    EXPECT_FALSE(partial.Ok());
    EXPECT_EQ(std::set<wxString>(partial.failed.begin(), partial.failed.end()), expectedFailures);
    EXPECT_EQ(ReadFile(Path("dst2/a.txt")), "alpha");
    EXPECT_EQ(ReadFile(Path("dst2/sub") / kNonAscii), "é");
}

TEST_F(FileUtils, FailedCopyKeepsTheOldTargetAndLeavesNoPartialFile)
{
    WriteFile(Path("source.txt"), "new");
    WriteFile(Path("out/target.txt"), "old");
    EXPECT_FALSE(CopySingleFile(W(Path("missing.txt")), W(Path("out/target.txt"))));
    EXPECT_FALSE(CopySingleFile(W(Path("out")), W(Path("out/x.txt"))));  // a folder is not a file
    EXPECT_FALSE(CopySingleFile(W(Path("source.txt")), W(Path("out"))));  // cannot replace a folder
    EXPECT_FALSE(CopySingleFile(W(Path("source.txt")), W(Path("out/target.txt/x"))));  // parent is a file
    if (!RunningAsRoot()) {
        fs::permissions(Path("out"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(CopySingleFile(W(Path("source.txt")), W(Path("out/target.txt"))));
        fs::permissions(Path("out"), fs::perms::owner_all);
    }
    EXPECT_EQ(ReadFile(Path("out/target.txt")), "old");
    EXPECT_EQ(ReadTree(Path("out")).size(), 1u);

    EXPECT_TRUE(CopySingleFile(W(Path("source.txt")), W(Path("out/new/deeper/target.txt"))));
    EXPECT_EQ(ReadFile(Path("out/new/deeper/target.txt")), "new");
    EXPECT_TRUE(CopySingleFile(W(Path("source.txt")), W(Path("out/target.txt"))));
    EXPECT_EQ(ReadFile(Path("out/target.txt")), "new");
}

TEST_F(FileUtils, IdenticalFiles)
{
    const std::string big = RandomBytes((2 << 20) + 1, 5);
    std::string lastDiffers = big;
    lastDiffers.back() = static_cast<char>(lastDiffers.back() ^ 0x01);
    std::string firstDiffers = big;
    firstDiffers.front() = static_cast<char>(firstDiffers.front() ^ 0x80);
    WriteFile(Path("big"), big);
    WriteFile(Path("big-copy"), big);
    WriteFile(Path("big-last"), lastDiffers);
    WriteFile(Path("big-first"), firstDiffers);
    WriteFile(Path("big-short"), big.substr(0, big.size() - 1));
    WriteFile(Path("empty1"), "");
    WriteFile(Path("empty2"), "");
    WriteFile(Path("block"), big.substr(0, 1 << 20));
    WriteFile(Path("block-copy"), big.substr(0, 1 << 20));
    fs::create_directories(Path("folder"));
    const struct {
        const char* name;
        const char* a;
        const char* b;
        bool identical;
    } kCases[] = {
        {"same 2 MiB + 1", "big", "big-copy", true},
        {"last byte differs", "big", "big-last", false},
        {"first byte differs", "big", "big-first", false},
        {"one byte shorter", "big", "big-short", false},
        {"two empty files", "empty1", "empty2", true},
        {"exactly one block", "block", "block-copy", true},
        {"file and missing file", "big", "missing", false},
        {"two missing files", "missing", "missing2", false},
        {"two folders", "folder", "folder", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilesAreIdentical(W(Path(c.a)), W(Path(c.b))), c.identical);
    }
    if (HaveTool("cmp")) {
        EXPECT_NE(RunTool({"cmp", "-s", Path("big").native(), Path("big-last").native()}).exitCode, 0);
        EXPECT_EQ(RunTool({"cmp", "-s", Path("big").native(), Path("big-copy").native()}).exitCode, 0);
    }
}

TEST_F(FileUtils, ResizeInPlace)
{
    const struct {
        const char* name;
        std::string before;
        int64_t size;
        std::string after;
    } kCases[] = {
        {"shrink 10 to 4", "0123456789", 4, "0123"},
        {"grow 4 to 10 with zeros", "abcd", 10, std::string("abcd") + std::string(6, '\0')},
        {"to zero", "abc", 0, ""},
        {"grow past a block", "x", (1 << 20) + 7, "x" + std::string((1 << 20) + 6, '\0')},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("f"), c.before);
        EXPECT_TRUE(ResizeFile(W(Path("f")), c.size));
        EXPECT_TRUE(ReadFile(Path("f")) == c.after);
    }

    WriteFile(Path("same"), "0123456789");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(5);
    SetModificationTime(Path("same"), old);
    EXPECT_TRUE(ResizeFile(W(Path("same")), 10));
    EXPECT_EQ(fs::last_write_time(Path("same")), old);

    EXPECT_FALSE(ResizeFile(W(Path("missing")), 3));
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_FALSE(ResizeFile(W(Path("same")), -1));
    EXPECT_EQ(ReadFile(Path("same")), "0123456789");
}

TEST_F(FileUtils, AppendFileHeadChecksWhatItReads)
{
    const std::string source = RandomBytes((2 << 20) + 1, 9);
    WriteFile(Path("source"), source);
    EXPECT_TRUE(AppendFileHead(W(Path("new")), W(Path("source")), 0));
    EXPECT_EQ(ReadFile(Path("new")), "");
    WriteFile(Path("target"), "head:");
    EXPECT_TRUE(AppendFileHead(W(Path("target")), W(Path("source")), static_cast<int64_t>(source.size()) - 1));
    EXPECT_TRUE(ReadFile(Path("target")) == "head:" + source.substr(0, source.size() - 1));

    // A source shorter than asked: failure, and the target is as it was.
    WriteFile(Path("target2"), "keep");
    EXPECT_FALSE(AppendFileHead(W(Path("target2")), W(Path("source")), static_cast<int64_t>(source.size()) + 1));
    EXPECT_EQ(ReadFile(Path("target2")), "keep");
    EXPECT_FALSE(AppendFileHead(W(Path("target3")), W(Path("missing")), 1));
    EXPECT_FALSE(fs::exists(Path("target3")));
    EXPECT_FALSE(AppendFileHead(W(Path("target2")), W(Path("source")), -1));

    // sysfs files claim 4096 bytes and deliver a few: short reads are failures.
    const char kShort[] = "/sys/devices/system/cpu/online";
    if (fs::exists(kShort) && fs::file_size(kShort) > ReadFile(kShort).size()) {
        EXPECT_FALSE(AppendFileHead(W(Path("target2")), kShort, 4096));
        EXPECT_EQ(ReadFile(Path("target2")), "keep");
        EXPECT_FALSE(FilesAreIdentical(kShort, kShort));
    }
}

TEST_F(FileUtils, ReplaceIsARenameOverTheTarget)
{
    WriteFile(Path("target"), "old");
    WriteFile(Path("replacement"), "new");
    EXPECT_TRUE(ReplaceFile(W(Path("target")), W(Path("replacement"))));
    EXPECT_EQ(ReadFile(Path("target")), "new");
    EXPECT_FALSE(fs::exists(Path("replacement")));

    EXPECT_FALSE(ReplaceFile(W(Path("target")), W(Path("missing"))));
    EXPECT_EQ(ReadFile(Path("target")), "new");
    fs::create_directories(Path("folder/inside"));
    WriteFile(Path("other"), "x");
    EXPECT_FALSE(ReplaceFile(W(Path("folder")), W(Path("other"))));
    EXPECT_EQ(ReadFile(Path("other")), "x");
}

TEST_F(FileUtils, RandomEmptyFilesAndParentFolders)
{
    const wxString folder = W(m_temp.Path()) + "/";
    const wxString first = CreateRandomEmptyFile(folder);
    const wxString second = CreateRandomEmptyFile(folder);
    ASSERT_EQ(first.length(), folder.length() + 10);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetFileSize(first), 0);
    EXPECT_TRUE(first.Mid(folder.length()).find_first_not_of("abcdefghijklmnopqrstuvwxyz") == wxString::npos);
    EXPECT_EQ(CreateRandomEmptyFile(W(Path("no/such/folder")) + "/"), "");

    EXPECT_TRUE(CreateParentFolder(W(Path("p/q/r/file.txt"))));
    EXPECT_TRUE(fs::is_directory(Path("p/q/r")));
    EXPECT_FALSE(fs::exists(Path("p/q/r/file.txt")));
    EXPECT_FALSE(CreateParentFolder("file-without-folder.txt"));
}

namespace {

// Bytes of disk a file takes.
std::uint64_t DiskBytes(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

}  // namespace

// Whatever pieces the data comes in, the file reads back the same, and the aligned runs
// of zeros take no disk; zeros that share a block with data are written.
TEST_F(FileUtils, HoleWriterLeavesRunsOfZerosAsHoles)
{
    constexpr std::size_t kMiB = 1 << 20;
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::size_t> pieces;  // sizes written one after another, the rest at the end
        std::uint64_t maxDisk;
    };
    std::string middle(8 * kMiB, '\0');
    middle.replace(4 * kMiB + 100, 5, "hello");
    std::string edges = std::string(4096, '\x01') + std::string(6 * kMiB, '\0') + "end";
    const Case kCases[] = {
        {"empty", "", {}, 0},
        {"zeros only", std::string(8 * kMiB, '\0'), {kMiB}, 0},
        {"data in the middle, block pieces", middle, {kMiB, kMiB}, 64 << 10},
        {"data in the middle, odd pieces", middle, {1, 4095, 777, 3 * kMiB + 13, 5}, 64 << 10},
        {"data at both ends", edges, {10, 4096 * 3 + 1}, 64 << 10},
        {"no zeros", RandomBytes(3 * kMiB + 17, 5), {65536, 1}, 4 * kMiB},
        {"a short tail of zeros", std::string(100, 'x') + std::string(100, '\0'), {150}, 64 << 10},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Path("file" + std::to_string(++n));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        HoleWriter writer(fd);
        int error = 0;
        std::size_t at = 0;
        for (std::size_t piece : c.pieces) {
            piece = std::min(piece, c.data.size() - at);
            ASSERT_TRUE(writer.Write(c.data.data() + at, piece, error)) << error;
            at += piece;
        }
        ASSERT_TRUE(writer.Write(c.data.data() + at, c.data.size() - at, error)) << error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        EXPECT_EQ(writer.Size(), c.data.size());
        ASSERT_EQ(::close(fd), 0);
        EXPECT_EQ(fs::file_size(path), c.data.size());
        EXPECT_TRUE(ReadFile(path) == c.data);
        EXPECT_LE(DiskBytes(path), c.maxDisk);
    }
}

// A copy of a sparse file is as sparse, and the same byte for byte.
TEST_F(FileUtils, CopiedSparseFilesStaySparse)
{
    const fs::path source = Path("sparse.img");
    {
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        ASSERT_GE(fd, 0);
        const std::string data = RandomBytes(4096, 9);
        ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 40 << 20), 4096);
        ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);
        ::close(fd);
    }
    ASSERT_TRUE(CopySingleFile(W(source), W(Path("copy/sparse.img"))));
    EXPECT_EQ(fs::file_size(Path("copy/sparse.img")), 100u << 20);
    EXPECT_TRUE(ReadFile(Path("copy/sparse.img")) == ReadFile(source));
    EXPECT_LE(DiskBytes(Path("copy/sparse.img")), 1u << 20);
}
