#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

#include <wx/mstream.h>

#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "tests/core/common/zip/ZipTestTools.h"

namespace {

const TestTree kTree = {
    {"a.txt", "alpha"},
    {"empty.txt", ""},
    {"empty folder/", ""},
    {"sub/deeper/b.txt", std::string(100000, 'b')},
    {"sub/random.bin", RandomBytes(2 << 20, 17)},
    {"Ünïcödé/名前.txt", "non-ASCII"},
};

// Python writer of a tree: argv = source folder, archive, mode.
const char* kPythonWriter = R"(
import io, os, sys, zipfile
src, dst, mode = sys.argv[1], sys.argv[2], sys.argv[3]

class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)

method = zipfile.ZIP_STORED if mode == 'stored' else zipfile.ZIP_DEFLATED
out = open(dst, 'wb')
target = Unseekable(out) if mode == 'unseekable' else out
with zipfile.ZipFile(target, 'w', method) as z:
    if mode == 'comment':
        z.comment = b'PK\x05\x06 a comment that looks like an end record'
    for root, dirs, files in sorted(os.walk(src)):
        rel = os.path.relpath(root, src)
        if rel != '.' and not dirs and not files:
            z.writestr(rel + '/', b'')
        for name in sorted(files):
            arc = os.path.normpath(os.path.join(rel, name))
            data = open(os.path.join(root, name), 'rb').read()
            if mode == 'zip64':
                with z.open(arc, 'w', force_zip64=True) as w:
                    w.write(data)
            else:
                z.writestr(arc, data)
out.close()
)";

class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override { WriteTree(m_temp / "src", kTree); }

    fs::path Source() const { return m_temp / "src"; }

    void ExpectReadsBack(const fs::path& archive)
    {
        ZipReader reader;
        const ZipStatus opened = reader.Open(FromFsPath(archive));
        ASSERT_TRUE(opened.Ok()) << CodeName(opened) << " " << opened.detail;
        const ZipExtractResult tested = reader.TestAll();
        EXPECT_TRUE(tested.status.Ok()) << CodeName(tested.status) << " " << tested.status.detail;
        EXPECT_EQ(tested.succeeded, reader.Entries().size());

        const fs::path out = m_temp / ("out-" + std::to_string(m_outputs++));
        std::atomic<std::size_t> reported{0};
        ZipExtractOptions options;
        options.onEntryDone = [&](std::size_t, const ZipStatus& status) {
            EXPECT_TRUE(status.Ok());
            ++reported;
        };
        const ZipExtractResult result = reader.ExtractAll(FromFsPath(out), options);
        EXPECT_TRUE(result.status.Ok()) << CodeName(result.status) << " " << result.status.detail;
        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ(reported.load(), reader.Entries().size());
        ExpectTree(out, kTree);
    }

    TempDir m_temp;
    int m_outputs = 0;
};

TEST_F(ZipReaderTest, ReadsArchivesOfOtherWriters)
{
    struct Case {
        const char* name;
        std::vector<std::string> command;  // $1 = source folder, $2 = archive
    };
    const std::string py = Python();
    const Case kCases[] = {
        {"zip -r", {"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh"}},
        {"zip -r -0", {"sh", "-c", "cd \"$1\" && zip -q -r -0 \"$2\" .", "sh"}},
        {"zip -r -9 forced ZIP64", {"sh", "-c", "cd \"$1\" && zip -q -r -9 -fz \"$2\" .", "sh"}},
        {"zip to a pipe (data descriptors)", {"sh", "-c", "cd \"$1\" && zip -q -r - . | cat > \"$2\"", "sh"}},
        {"python deflated", {py, "-c", kPythonWriter}},
        {"python stored", {py, "-c", kPythonWriter}},
        {"python forced ZIP64", {py, "-c", kPythonWriter}},
        {"python unseekable (data descriptors)", {py, "-c", kPythonWriter}},
        {"python with a comment", {py, "-c", kPythonWriter}},
    };
    const char* kPythonModes[] = {"deflated", "stored", "zip64", "unseekable", "comment"};
    int pythonCase = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = m_temp / (std::string("other-") + std::to_string(m_outputs) + ".zip");
        std::vector<std::string> argv = c.command;
        argv.push_back(Source().string());
        argv.push_back(archive.string());
        if (argv[0] == py)
            argv.push_back(kPythonModes[pythonCase++]);
        const ToolResult made = RunTool(argv);
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ExpectReadsBack(archive);
    }
}

// A scratch remembers the archive bytes it read last; read with another reader, or with
// the same reader after it opened another archive, it must never hand those out again,
// even where the other archive's entries lie within them.
TEST_F(ZipReaderTest, AScratchServesOnlyTheArchiveItLastReadFrom)
{
    const char* kWriter = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for text in sys.argv[2:]:
        z.writestr(zipfile.ZipInfo(text[:3] + '.txt', (2021, 1, 1, 0, 0, 0)), text.encode())
)";
    const fs::path first = m_temp / "first.zip";
    const fs::path second = m_temp / "second.zip";
    const std::string big(4000, 'x');
    ASSERT_EQ(RunPython(kWriter, {first.string(), big}).exitCode, 0);
    ASSERT_EQ(RunPython(kWriter, {second.string(), "one", "two", "three"}).exitCode, 0);
    const auto read = [](const ZipReader& reader, std::size_t index, ZipReader::Scratch& scratch) {
        std::string data;
        const ZipStatus status = reader.ReadEntry(index, scratch, [&](const unsigned char* bytes, std::size_t size) {
            data.append(reinterpret_cast<const char*>(bytes), size);
            return true;
        }, ZipStatus::Error(ZipErrorCode::WriteFailed, "stopped"));
        EXPECT_TRUE(status.Ok()) << CodeName(status) << " " << status.detail;
        return data;
    };

    const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
    ZipReader one;
    ZipReader other;
    ASSERT_TRUE(one.Open(FromFsPath(first)).Ok());
    ASSERT_TRUE(other.Open(FromFsPath(second)).Ok());
    EXPECT_EQ(read(one, 0, *scratch), big);
    EXPECT_EQ(read(other, 1, *scratch), "two");
    EXPECT_EQ(read(one, 0, *scratch), big);
    ASSERT_TRUE(one.Open(FromFsPath(second)).Ok());
    EXPECT_EQ(read(one, 2, *scratch), "three");
}

TEST_F(ZipReaderTest, ListsEntryDetails)
{
    const fs::path archive = m_temp / "details.zip";
    const ToolResult made = RunPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    i = zipfile.ZipInfo('dir/ä.txt', (2021, 7, 4, 9, 30, 12))
    i.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(i, b'hello hello hello hello')
    z.writestr(zipfile.ZipInfo('dir/', (2020, 1, 2, 3, 4, 6)), b'')
    i = zipfile.ZipInfo('stored.bin', (1999, 12, 31, 23, 59, 58))
    z.writestr(i, b'12345')
)",
                                      {archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    const auto& entries = reader.Entries();
    ASSERT_EQ(entries.size(), 3u);

    EXPECT_EQ(entries[0].name, wxString::FromUTF8("dir/ä.txt"));
    EXPECT_EQ(entries[0].size, 23u);
    EXPECT_LT(entries[0].compressedSize, 23u);
    EXPECT_EQ(entries[0].crc, Crc("hello hello hello hello"));
    EXPECT_EQ(entries[0].method, 8);
    EXPECT_NE(entries[0].flags & 0x0800, 0);
    EXPECT_EQ(entries[0].time, wxDateTime(4, wxDateTime::Jul, 2021, 9, 30, 12));
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_FALSE(entries[0].IsEncrypted());

    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_EQ(entries[2].method, 0);
    EXPECT_EQ(entries[2].compressedSize, 5u);
    EXPECT_EQ(entries[2].time, wxDateTime(31, wxDateTime::Dec, 1999, 23, 59, 58));

    EXPECT_EQ(reader.Find("stored.bin"), std::optional<std::size_t>(2));
    EXPECT_FALSE(reader.Find("STORED.BIN").has_value());
}

TEST_F(ZipReaderTest, ExtractsSingleEntries)
{
    const fs::path archive = m_temp / "single.zip";
    const ToolResult made =
        RunTool({"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh", Source().string(), archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());

    const auto index = reader.Find("sub/random.bin");
    ASSERT_TRUE(index.has_value());
    wxMemoryOutputStream memory;
    ASSERT_TRUE(reader.ExtractEntry(*index, memory).Ok());
    std::string bytes(memory.GetLength(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    EXPECT_TRUE(bytes == kTree.at("sub/random.bin"));
    EXPECT_TRUE(reader.TestEntry(*index).Ok());

    const auto deep = reader.Find("sub/deeper/b.txt");
    ASSERT_TRUE(deep.has_value());
    const fs::path out = m_temp / "one";
    ASSERT_TRUE(reader.ExtractEntryToFolder(*deep, FromFsPath(out)).Ok());
    ExpectTree(out, {{"sub/deeper/b.txt", kTree.at("sub/deeper/b.txt")}});

    WriteFile(m_temp / "chosen name.bin", "old");
    ASSERT_TRUE(reader.ExtractEntryToFile(*index, FromFsPath(m_temp / "chosen name.bin")).Ok());
    EXPECT_TRUE(ReadFile(m_temp / "chosen name.bin") == kTree.at("sub/random.bin"));

    EXPECT_EQ(reader.ExtractEntryToFolder(reader.Entries().size(), FromFsPath(out)).code, ZipErrorCode::NotOpen);
}

TEST_F(ZipReaderTest, ReplacesExistingFilesAndLinksWithoutFollowingThem)
{
    const fs::path archive = m_temp / "replace.zip";
    const ToolResult made =
        RunTool({"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh", Source().string(), archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;

    const fs::path base = m_temp / "base";
    const fs::path target = base / "target";
    WriteTree(target, {{"a.txt", "old content that is longer"}, {"keep.txt", "kept"}});
    WriteFile(base / "victim.txt", "victim");
    fs::create_symlink(base / "victim.txt", target / "empty.txt");

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ASSERT_TRUE(reader.ExtractAll(FromFsPath(target)).status.Ok());
    TestTree expected = kTree;
    expected["keep.txt"] = "kept";
    ExpectTree(target, expected);
    EXPECT_FALSE(fs::is_symlink(target / "empty.txt"));
    EXPECT_EQ(ReadFile(base / "victim.txt"), "victim");
}

// One thread writes every entry, so each file goes to the folder of the entry before it
// unless its own folder is told apart: sibling folders of one depth, the same names at
// other depths, names that share a start, and a return to a folder left earlier.
TEST_F(ZipReaderTest, WritesEachFileIntoItsOwnFolderWhateverTheEntryOrder)
{
    const std::vector<std::pair<std::string, std::string>> kEntries = {
        {"a/b/f", "1"},   {"a/b/g", "2"},   {"a/c/f", "3"},  {"b/f", "4"},     {"c/f", "5"}, {"a/b/h", "6"},
        {"x/a/b/f", "7"}, {"x/a/c/f", "8"}, {"a/bb/f", "9"}, {"a/b/c/f", "10"}, {"f", "11"}, {"a/b/i", "12"},
    };
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    TestTree expected;
    for (const auto& [name, content] : kEntries) {
        script += "z.writestr('" + name + "', '" + content + "')\n";
        expected[name] = content;
    }
    script += "z.close()\n";
    const fs::path archive = m_temp / "order.zip";
    ASSERT_EQ(RunPython(script, {archive.string()}).exitCode, 0);

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ZipExtractOptions options;
    options.threads = 1;
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(m_temp / "out"), options);
    EXPECT_TRUE(result.status.Ok()) << CodeName(result.status) << " " << result.status.detail;
    ExpectTree(m_temp / "out", expected);
}

// Workers take a folder's entries in a row; every entry must still be written once, into
// its own folder, whether its folder's entries lie together, are split by other folders'
// entries or are big enough to be shared between workers.
TEST_F(ZipReaderTest, WritesEveryEntryOnceWhenWorkersShareTheFolders)
{
    TestTree expected;
    std::vector<std::string> order;
    for (int folder = 0; folder < 24; ++folder)
        for (int file = 0; file < 40; ++file)
            order.push_back("f" + std::to_string(folder) + "/n" + std::to_string(file) + ".txt");
    // A folder whose entries come back after other folders', and one of large files.
    for (int file = 0; file < 30; ++file)
        order.push_back("f3/late" + std::to_string(file) + ".txt");
    for (int file = 0; file < 12; ++file)
        order.push_back("big/b" + std::to_string(file) + ".bin");
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
    script += "def put(name, path):\n    z.write(path, name)\n";
    const fs::path data = m_temp / "data";
    std::vector<std::string> args = {(m_temp / "many.zip").string()};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool big = order[i].rfind("big/", 0) == 0;
        const std::string content = big ? RandomBytes(3 << 20, static_cast<int>(i)) : "entry " + std::to_string(i);
        WriteFile(data / std::to_string(i), content);
        expected[order[i]] = content;
        script += "put(sys.argv[" + std::to_string(args.size() + 1) + "], sys.argv[" + std::to_string(args.size() + 2) +
                  "])\n";
        args.push_back(order[i]);
        args.push_back((data / std::to_string(i)).string());
    }
    script += "z.close()\n";
    ASSERT_EQ(RunPython(script, args).exitCode, 0);

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(m_temp / "many.zip")).Ok());
    std::mutex lock;
    std::multiset<std::size_t> reported;
    ZipExtractOptions options;
    options.threads = 8;
    options.onEntryDone = [&](std::size_t index, const ZipStatus& status) {
        EXPECT_TRUE(status.Ok()) << status.detail;
        std::lock_guard<std::mutex> guard(lock);
        reported.insert(index);
    };
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(m_temp / "out"), options);
    EXPECT_TRUE(result.status.Ok()) << CodeName(result.status) << " " << result.status.detail;
    EXPECT_EQ(result.succeeded, order.size());
    ASSERT_EQ(reported.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(reported.count(i), 1u) << i;
    ExpectTree(m_temp / "out", expected);
}

// Small entries are checked whole before their file is made, larger ones are written
// under a temporary name while they are read: either way a damaged entry leaves no
// file, under its name or another, and costs no other entry.
TEST_F(ZipReaderTest, ADamagedEntryLeavesNoFileWhateverItsSize)
{
    struct Case {
        const char* name;
        std::size_t size;
    };
    const Case kCases[] = {{"read whole first", 4000}, {"written while read", 3 << 20}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string victim = RandomBytes(c.size, 9);
        const fs::path folder = m_temp / c.name;
        WriteFile(folder / "victim.bin", victim);
        WriteFile(folder / "other.txt", "other");
        const fs::path archive = folder / "stored.zip";
        ASSERT_EQ(RunPython("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                            "z.write(sys.argv[2], 'd/victim.bin')\nz.write(sys.argv[3], 'd/other.txt')\nz.close()\n",
                            {archive.string(), (folder / "victim.bin").string(), (folder / "other.txt").string()})
                      .exitCode,
                  0);
        // Stored data: the victim's bytes stand in the archive as they are; flip one late in it.
        std::string bytes = ReadFile(archive);
        const std::size_t at = bytes.find(victim.substr(0, 64));
        ASSERT_NE(at, std::string::npos);
        bytes[at + c.size - 10] = static_cast<char>(bytes[at + c.size - 10] ^ 0x01);
        WriteFile(archive, bytes);

        ZipReader reader;
        ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
        const fs::path out = folder / "out";
        const ZipExtractResult result = reader.ExtractAll(FromFsPath(out));
        ASSERT_EQ(result.failures.size(), 1u);
        EXPECT_EQ(result.failures[0].name, "d/victim.bin");
        EXPECT_EQ(CodeName(result.failures[0].status), ZipErrorName(ZipErrorCode::CrcMismatch));
        ExpectTree(out, {{"d/other.txt", "other"}});
    }
}

TEST_F(ZipReaderTest, OpensEmptyArchives)
{
    const fs::path archive = m_temp / "empty.zip";
    ASSERT_EQ(RunPython("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').close()", {archive.string()}).exitCode, 0);
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    EXPECT_TRUE(reader.Entries().empty());
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(m_temp / "out"));
    EXPECT_TRUE(result.status.Ok());
    EXPECT_TRUE(fs::is_directory(m_temp / "out"));
}

}  // namespace
