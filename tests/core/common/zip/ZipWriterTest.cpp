#include <gtest/gtest.h>

#include <signal.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>

#include <wx/mstream.h>

#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/common/zip/ZipWriter.h"
#include "tests/core/common/zip/ZipTestTools.h"

namespace {

// Text, random and zero runs, so deflate meets every kind of block.
std::string MixedContent(std::size_t size, uint32_t seed)
{
    std::string out;
    out.reserve(size);
    const std::string random = RandomBytes(1 << 20, seed);
    const std::string words = "the quick brown fox jumps over the lazy dog, packs my box with five dozen liquor jugs\n";
    std::size_t turn = 0;
    while (out.size() < size) {
        const std::size_t run = std::min<std::size_t>(size - out.size(), 300000 + 70001 * (turn % 5));
        switch (turn % 3) {
        case 0:
            for (std::size_t i = 0; i < run; ++i)
                out.push_back(words[(i * 7 + turn) % words.size()]);
            break;
        case 1:
            out.append(random, (turn * 4099) % (random.size() - run > 0 ? random.size() - run : 1), run);
            break;
        default:
            out.append(run, '\0');
        }
        ++turn;
    }
    out.resize(size);
    return out;
}

const TestTree kTree = {
    {"a.txt", "alpha alpha alpha alpha alpha"},
    {"empty.bin", ""},
    {"sub/b.txt", "bravo"},
    {"sub/deeper/still/c.log", std::string(5000, 'c')},
    {"sub/deeper/empty", ""},
    {"noise.bin", RandomBytes(300000, 3)},
    {"Ünïcödé/ファイル.txt", "non-ASCII names"},
    {"emoji 😀 name.dat", "x"},
    {"spaces in name/and more.txt", "spaces"},
};

class ZipWriterTest : public ::testing::Test {
protected:
    // Adds every file of the tree (sorted by name) and closes the archive.
    std::vector<ZipEntryResult> WriteTreeZip(const fs::path& archive, const TestTree& tree, int level,
                                             ZipWriterOptions options = {})
    {
        const fs::path source = m_temp / "source";
        WriteTree(source, tree);
        // Entries carry their files' own times: fixed ones keep the archives reproducible.
        const auto fixed = std::filesystem::file_time_type::clock::from_sys(
            std::chrono::system_clock::from_time_t(FixedTime().GetTicks()));
        for (const auto& [rel, content] : tree)
            fs::last_write_time(source / rel, fixed);
        ZipWriter writer(options);
        EXPECT_TRUE(writer.Open(FromFsPath(archive)).Ok());
        for (const auto& [rel, content] : tree) {
            const ZipStatus added = writer.AddFile(FromFsPath(rel), FromFsPath(source / rel), level, FixedTime());
            EXPECT_TRUE(added.Ok()) << rel << ": " << CodeName(added);
        }
        const ZipStatus closed = writer.Close();
        EXPECT_TRUE(closed.Ok()) << CodeName(closed) << " " << closed.detail;
        return writer.TakeResults();
    }

    void ExpectExtractsTo(const fs::path& archive, const TestTree& tree)
    {
        ZipReader reader;
        const ZipStatus opened = reader.Open(FromFsPath(archive));
        ASSERT_TRUE(opened.Ok()) << CodeName(opened) << " " << opened.detail;
        const fs::path out = m_temp / ("out-" + std::to_string(m_outputs++));
        const ZipExtractResult result = reader.ExtractAll(FromFsPath(out));
        EXPECT_TRUE(result.status.Ok()) << CodeName(result.status) << " " << result.status.detail;
        ExpectTree(out, tree);
    }

    TempDir m_temp;
    int m_outputs = 0;
};

TEST_F(ZipWriterTest, RoundTripsTreesAtEveryLevel)
{
    for (const int level : {0, 1, 5, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const fs::path archive = m_temp / ("tree-" + std::to_string(level) + ".zip");
        const auto results = WriteTreeZip(archive, kTree, level);

        ASSERT_EQ(results.size(), kTree.size());
        std::size_t i = 0;
        for (const auto& [rel, content] : kTree) {
            SCOPED_TRACE(rel);
            EXPECT_EQ(results[i].index, i);
            EXPECT_EQ(results[i].name.utf8_string(), rel);
            EXPECT_TRUE(results[i].status.Ok());
            EXPECT_EQ(results[i].crc, Crc(content));
            EXPECT_EQ(results[i].size, content.size());
            if (level == 0) {
                EXPECT_EQ(results[i].compressedSize, content.size());
            }
            ++i;
        }
        ExpectToolsAccept(archive);
        ExpectExtractsTo(archive, kTree);

        // An independent reader sees the same names, sizes and CRCs.
        std::string expected;
        for (const auto& [rel, content] : kTree) {
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08x", Crc(content));
            expected += rel + "\t" + std::to_string(content.size()) + "\t" + crc + "\n";
        }
        EXPECT_EQ(PythonListing(archive), expected);

        // unzip writes the same tree.
        const fs::path unzipped = m_temp / ("unzip-" + std::to_string(level));
        const ToolResult unzip = RunTool({"unzip", "-q", archive.string(), "-d", unzipped.string()});
        EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
        ExpectTree(unzipped, kTree);
    }
}

TEST_F(ZipWriterTest, EntryHeadersCarryNameFlagsTimeAndMethod)
{
    const fs::path archive = m_temp / "headers.zip";
    WriteTreeZip(archive, {{"plain.txt", std::string(1000, 'p')}, {"ü.txt", std::string(1000, 'u')},
                           {"random.bin", RandomBytes(4000, 9)}, {"empty", ""}},
                 9);
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ASSERT_EQ(reader.Entries().size(), 4u);
    std::map<std::string, ZipEntry> byName;
    for (const auto& entry : reader.Entries())
        byName[entry.name.utf8_string()] = entry;

    EXPECT_EQ(byName["plain.txt"].method, 8);
    EXPECT_EQ(byName["plain.txt"].flags & 0x0800, 0) << "ASCII names carry no UTF-8 flag";
    EXPECT_EQ(byName["plain.txt"].flags & 0x0008, 0) << "no data descriptor";
    EXPECT_EQ(byName["plain.txt"].flags & 0x0006, 0x0002) << "level 9 is marked as maximum";
    EXPECT_NE(byName["ü.txt"].flags & 0x0800, 0) << "non-ASCII names carry the UTF-8 flag";
    EXPECT_EQ(byName["random.bin"].method, 0) << "incompressible small entries are stored";
    EXPECT_EQ(byName["empty"].method, 0);
    EXPECT_EQ(byName["plain.txt"].time, FixedTime());

    const ToolResult python = RunPython(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "i = z.getinfo('ü.txt')\n"
        "print(i.date_time, i.flag_bits & 0x800, i.compress_type)\n",
        {archive.string()});
    EXPECT_EQ(python.output, "(2024, 3, 15, 13, 45, 30) 2048 8\n");
}

TEST_F(ZipWriterTest, NamesInOtherEncodingsRoundTripByteForByte)
{
    // A Latin-1 name as an older program may have left it on disk: not UTF-8.
    const TestTree tree = {{"caf\xe9/r\xe9sum\xe9.txt", "latin-1 name"}, {"plain.txt", "plain"}};
    const fs::path archive = m_temp / "latin1.zip";
    const auto results = WriteTreeZip(archive, tree, 5);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].status.Ok());
    ExpectToolsAccept(archive);
    ExpectExtractsTo(archive, tree);

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    EXPECT_EQ(reader.Entries()[0].flags & 0x0800, 0) << "bytes that are not UTF-8 are not marked as UTF-8";
    EXPECT_EQ(ToFsBytes(reader.Entries()[0].name), "caf\xe9/r\xe9sum\xe9.txt");
}

TEST_F(ZipWriterTest, LargeMixedFileUsesParallelBlocksAndStaysDeterministic)
{
    const std::string big = MixedContent(20 << 20, 11);
    const TestTree tree = {{"big/mixed.bin", big}, {"small.txt", "small"}, {"z.txt", std::string(70000, 'z')}};
    std::string first;
    for (const unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        ZipWriterOptions options;
        options.threads = threads;
        const fs::path archive = m_temp / ("big-" + std::to_string(threads) + ".zip");
        const auto results = WriteTreeZip(archive, tree, 5, options);
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(results[0].crc, Crc(big));
        EXPECT_LT(results[0].compressedSize, big.size());

        const std::string bytes = ReadFile(archive);
        if (first.empty())
            first = bytes;
        else
            EXPECT_TRUE(bytes == first) << "the archive depends on the thread count";
        if (threads == 8) {
            ExpectToolsAccept(archive);
            ExpectExtractsTo(archive, tree);
        }
    }
    // Blocks cost little compression: within 1% of one zlib stream over the whole file.
    const ToolResult python = RunPython(
        "import sys, zlib\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "c = zlib.compressobj(5, zlib.DEFLATED, -15)\n"
        "print(len(c.compress(data) + c.flush()))\n",
        {(m_temp / "source/big/mixed.bin").string()});
    const std::size_t whole = std::stoul(python.output);
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(m_temp / "big-8.zip")).Ok());
    EXPECT_LT(reader.Entries()[0].compressedSize, whole + whole / 100);
}

// Entries of one block are packed whole, longer ones block by block into one stream:
// around the bound between the two, both read back byte for byte through every reader,
// with the method zipinfo names and the compression zlib reaches at the same level.
TEST_F(ZipWriterTest, EntriesAroundTheBlockBoundReadBackEverywhere)
{
    constexpr std::size_t kBlock = 64 * 1024;
    std::string text;
    for (int i = 0; text.size() < 3 * kBlock; ++i)
        text += "line " + std::to_string(i * 7919 % 100003) + " of the block bound, word " + std::to_string(i % 97) + "\n";
    const auto textOf = [&text](std::size_t size) { return text.substr(0, size); };
    struct Case {
        const char* name;
        std::string content;
        const char* method;  // as zipinfo shows it
    };
    const Case kCases[] = {
        {"empty", "", "stor"},
        {"one-byte", "x", "stor"},
        {"short-text", textOf(300), "defN"},
        // Around the size from which a whole entry goes through the faster packer.
        {"text-255", textOf(255), "defN"},
        {"text-256", textOf(256), "defN"},
        {"text-4095", textOf(4095), "defN"},
        {"text-4096", textOf(4096), "defN"},
        {"random-256", RandomBytes(256, 26), "stor"},
        {"random-4096", RandomBytes(4096, 27), "stor"},
        {"random-below", RandomBytes(kBlock - 1, 21), "stor"},
        {"random-at", RandomBytes(kBlock, 22), "stor"},
        {"random-above", RandomBytes(kBlock + 1, 23), "defN"},  // deflate's stored blocks
        {"text-below", textOf(kBlock - 1), "defN"},
        {"text-at", textOf(kBlock), "defN"},
        {"text-above", textOf(kBlock + 1), "defN"},
        {"text-three-blocks", textOf(3 * kBlock), "defN"},
        // Random where a quick look falls (the start), text elsewhere: still deflated.
        {"random-then-text", RandomBytes(16 * 1024, 24) + textOf(kBlock - 16 * 1024), "defN"},
        {"text-then-random", textOf(1024) + RandomBytes(kBlock - 1024, 25), "defN"},
    };
    TestTree tree;
    for (const auto& c : kCases)
        tree[c.name] = c.content;
    // A sparse file far beyond the bound: holes read as zeros, data at both ends.
    constexpr std::size_t kSparseSize = 24u << 20;
    std::string sparse(kSparseSize, '\0');
    sparse.replace(0, 5, "start");
    sparse.replace(kSparseSize - 3, 3, "end");
    tree["sparse"] = "";

    ZipWriterOptions options;
    options.blockSize = kBlock;
    options.threads = 4;
    const fs::path source = m_temp / "source";
    WriteTree(source, tree);
    {
        std::fstream file(source / "sparse", std::ios::in | std::ios::out | std::ios::binary);
        file.write("start", 5);
        file.seekp(static_cast<std::streamoff>(kSparseSize - 3));
        file.write("end", 3);
    }
    tree["sparse"] = sparse;
    ASSERT_EQ(fs::file_size(source / "sparse"), kSparseSize);

    const fs::path archive = m_temp / "bound.zip";
    ZipWriter writer(options);
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    for (const auto& [name, content] : tree)
        ASSERT_TRUE(writer.AddFile(FromFsPath(name), FromFsPath(source / name), 5, FixedTime()).Ok()) << name;
    ASSERT_TRUE(writer.Close().Ok());
    const auto results = writer.TakeResults();
    ASSERT_EQ(results.size(), tree.size());
    for (const auto& result : results) {
        const std::string name = result.name.utf8_string();
        SCOPED_TRACE(name);
        EXPECT_TRUE(result.status.Ok());
        EXPECT_EQ(result.size, tree[name].size());
        EXPECT_EQ(result.crc, Crc(tree[name]));
    }

    ExpectToolsAccept(archive);
    ExpectExtractsTo(archive, tree);
    const fs::path unzipped = m_temp / "unzipped";
    const ToolResult unzip = RunTool({"unzip", "-q", archive.string(), "-d", unzipped.string()});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    ExpectTree(unzipped, tree);

    // zipinfo: "mode version os size type method date time name" a line.
    const ToolResult info = RunTool({"zipinfo", archive.string()});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    std::map<std::string, std::pair<std::string, std::string>> listed;  // name -> size, method
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> parts{std::istream_iterator<std::string>(fields), {}};
        if (parts.size() == 9 && parts[2] == "unx")
            listed[parts[8]] = {parts[3], parts[5]};
    }
    ASSERT_EQ(listed.size(), tree.size()) << info.output;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed[c.name].first, std::to_string(c.content.size()));
        EXPECT_EQ(listed[c.name].second, c.method);
    }
    EXPECT_EQ(listed["sparse"].second, "defN");

    // Packed whole, an entry comes out no larger than zlib makes it at the same level (2% slack).
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    for (const char* name : {"short-text", "text-255", "text-256", "text-4095", "text-4096", "text-below", "text-at"}) {
        SCOPED_TRACE(name);
        const ToolResult zlib = RunPython(
            "import sys, zlib\n"
            "data = open(sys.argv[1], 'rb').read()\n"
            "c = zlib.compressobj(5, zlib.DEFLATED, -15)\n"
            "print(len(c.compress(data) + c.flush()))\n",
            {(source / name).string()});
        const std::size_t expected = std::stoul(zlib.output);
        const auto index = reader.Find(name);
        ASSERT_TRUE(index.has_value());
        EXPECT_LE(reader.GetEntry(*index).compressedSize, expected + expected / 50);
    }
}

TEST_F(ZipWriterTest, BuffersAndStreamsOfUnknownSize)
{
    const std::string info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo/>\n";
    const std::string streamed = MixedContent(3 * (1 << 20) + 12345, 5);
    const std::string bigBuffer = MixedContent((2 << 20) + 1, 6);
    const fs::path archive = m_temp / "buffers.zip";
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    ASSERT_TRUE(writer.AddBuffer(".harbellinfo", info.data(), info.size(), 5, FixedTime()).Ok());
    ASSERT_TRUE(writer.AddBuffer("big buffer", bigBuffer.data(), bigBuffer.size(), 1, FixedTime()).Ok());
    wxMemoryInputStream in(streamed.data(), streamed.size());
    ASSERT_TRUE(writer.AddStream("dir/streamed.bin", in, 6, FixedTime()).Ok());
    wxMemoryInputStream empty("", 0);
    ASSERT_TRUE(writer.AddStream("empty stream", empty, 6, FixedTime()).Ok());
    ASSERT_TRUE(writer.Flush().Ok());
    const auto results = writer.TakeResults();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].crc, Crc(info));
    EXPECT_EQ(results[1].crc, Crc(bigBuffer));
    EXPECT_EQ(results[2].crc, Crc(streamed));
    EXPECT_EQ(results[2].size, streamed.size());
    EXPECT_EQ(results[3].size, 0u);
    EXPECT_TRUE(writer.TakeResults().empty());
    ASSERT_TRUE(writer.Close().Ok());

    ExpectToolsAccept(archive);
    ExpectExtractsTo(archive, {{".harbellinfo", info}, {"big buffer", bigBuffer}, {"dir/streamed.bin", streamed},
                               {"empty stream", ""}});
}

TEST_F(ZipWriterTest, ForcedZip64RecordsAreAcceptedByEveryReader)
{
    ZipWriterOptions options;
    options.forceZip64 = true;
    const TestTree tree = {{"one.txt", "one"}, {"two/2.bin", MixedContent(3 << 20, 2)}, {"three", ""}};
    for (const int level : {0, 6}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const fs::path archive = m_temp / ("zip64-" + std::to_string(level) + ".zip");
        WriteTreeZip(archive, tree, level, options);
        ExpectToolsAccept(archive);
        ExpectExtractsTo(archive, tree);
        // python reads the ZIP64 end records and extra fields, not just the classic ones.
        const ToolResult python = RunPython(
            "import sys, zipfile, struct\n"
            "data = open(sys.argv[1], 'rb').read()\n"
            "print(data.find(b'PK\\x06\\x06') >= 0, data.find(b'PK\\x06\\x07') >= 0)\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "for i in z.infolist():\n"
            "    extra = i.extra\n"
            "    print(i.filename, struct.unpack('<H', extra[:2])[0] if extra else None)\n",
            {archive.string()});
        EXPECT_EQ(python.output, "True True\none.txt 1\nthree 1\ntwo/2.bin 1\n");
    }
}

TEST_F(ZipWriterTest, MoreThan65535EntriesUseZip64EndRecords)
{
    const fs::path archive = m_temp / "many.zip";
    constexpr std::size_t kCount = 65536 + 100;
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::string content = std::to_string(i);
        ASSERT_TRUE(writer.AddBuffer(wxString::Format("d%zu/f%zu", i % 50, i), content.data(), content.size(),
                                     i % 2 ? 6 : 0, FixedTime())
                        .Ok());
    }
    ASSERT_TRUE(writer.Close().Ok());
    EXPECT_EQ(writer.GetEntryCount(), kCount);

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ASSERT_EQ(reader.Entries().size(), kCount);
    EXPECT_EQ(reader.Entries().back().name, wxString::Format("d%zu/f%zu", (kCount - 1) % 50, kCount - 1));
    EXPECT_TRUE(reader.TestAll().status.Ok());
    ExpectToolsAccept(archive);
}

TEST_F(ZipWriterTest, RepeatedNamesAreRefusedAfterTheDirectoryLeftMemory)
{
    // Enough entries that most central records sit in the side file when the repeats come.
    const fs::path archive = m_temp / "repeats.zip";
    constexpr std::size_t kCount = 30000;
    const auto nameOf = [](std::size_t i) { return wxString::Format("folder %zu/a rather long file name %zu.txt", i % 7, i); };
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    ASSERT_EQ(writer.AddFile("missing.txt", FromFsPath(m_temp / "no such file"), 5, FixedTime()).code,
              ZipErrorCode::None);
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::string content = std::to_string(i);
        ASSERT_TRUE(writer.AddBuffer(nameOf(i), content.data(), content.size(), 5, FixedTime()).Ok());
    }
    for (const std::size_t i : {std::size_t{0}, kCount / 2, kCount - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writer.AddBuffer(nameOf(i), "again", 5, 5, FixedTime()).code, ZipErrorCode::DuplicateName);
    }
    // The entry that failed left nothing behind, so its name may be stored after all.
    EXPECT_TRUE(writer.AddBuffer("missing.txt", "found", 5, 5, FixedTime()).Ok());
    ASSERT_TRUE(writer.Close().Ok());
    EXPECT_EQ(writer.GetEntryCount(), kCount + 1);

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ASSERT_EQ(reader.Entries().size(), kCount + 1);
    EXPECT_EQ(reader.Entries()[0].name, nameOf(0));
    EXPECT_EQ(reader.Entries().back().name, "missing.txt");
    const ZipExtractResult tested = reader.TestAll();
    EXPECT_TRUE(tested.status.Ok()) << tested.status.detail;
    ExpectToolsAccept(archive);
}

struct SourceFailure {
    const char* name;
    std::size_t realSize;
    std::optional<uint64_t> announced;
    bool missing;
    ZipErrorCode code;
};

TEST_F(ZipWriterTest, UnreadableOrShortSourcesCostOnlyTheirOwnEntry)
{
    const SourceFailure kCases[] = {
        {"missing file", 0, std::nullopt, true, ZipErrorCode::SourceOpenFailed},
        {"small file shorter than announced", 1000, 2000, false, ZipErrorCode::SourceShort},
        {"large file shorter than announced", 3 * (1 << 20) + 5, 5 << 20, false, ZipErrorCode::SourceShort},
        {"folder instead of a file", 0, std::nullopt, false, ZipErrorCode::SourceOpenFailed},
    };
    for (const auto& c : kCases) {
        for (const int level : {0, 5}) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            const fs::path dir = m_temp / ("fail-" + std::to_string(m_outputs++));
            const std::string before = MixedContent(2 << 20, 1);
            const std::string after = "after";
            WriteTree(dir, {{"before.bin", before}, {"after.txt", after}});
            fs::path bad = dir / "bad";
            if (std::string(c.name).find("folder") != std::string::npos)
                fs::create_directories(bad);
            else if (!c.missing)
                WriteFile(bad, MixedContent(c.realSize, 4));

            const fs::path archive = dir / "out.zip";
            ZipWriter writer;
            ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
            ASSERT_TRUE(writer.AddFile("before.bin", FromFsPath(dir / "before.bin"), level, FixedTime()).Ok());
            ASSERT_TRUE(writer.AddFile("bad", FromFsPath(bad), level, FixedTime(), c.announced).Ok());
            ASSERT_TRUE(writer.AddFile("after.txt", FromFsPath(dir / "after.txt"), level, FixedTime()).Ok());
            ASSERT_TRUE(writer.Close().Ok());
            const auto results = writer.TakeResults();
            ASSERT_EQ(results.size(), 3u);
            EXPECT_TRUE(results[0].status.Ok());
            EXPECT_EQ(CodeName(results[1].status), ZipErrorName(c.code));
            EXPECT_FALSE(results[1].status.message.empty());
            EXPECT_TRUE(results[2].status.Ok());
            EXPECT_EQ(writer.GetEntryCount(), 2u);

            ExpectToolsAccept(archive);
            const fs::path out = dir / "out";
            ZipReader reader;
            ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
            EXPECT_TRUE(reader.ExtractAll(FromFsPath(out)).status.Ok());
            ExpectTree(out, {{"before.bin", before}, {"after.txt", after}});
        }
    }
}

TEST_F(ZipWriterTest, LongerSourceIsStoredUpToItsAnnouncedSize)
{
    const std::string content = MixedContent(3 << 20, 8);
    WriteFile(m_temp / "grown.bin", content);
    const fs::path archive = m_temp / "grown.zip";
    ZipWriter writer;
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    ASSERT_TRUE(writer.AddFile("grown.bin", FromFsPath(m_temp / "grown.bin"), 5, FixedTime(), 2 << 20).Ok());
    ASSERT_TRUE(writer.Close().Ok());
    const auto results = writer.TakeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].size, 2u << 20);
    ExpectExtractsTo(archive, {{"grown.bin", content.substr(0, 2 << 20)}});
}

TEST_F(ZipWriterTest, RefusesNamesThatReadersWouldRefuseOrThatRepeat)
{
    ZipWriter writer;
    EXPECT_EQ(writer.AddBuffer("x", "x", 1, 5, FixedTime()).code, ZipErrorCode::NotOpen);
    const fs::path archive = m_temp / "names.zip";
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    // ASCII names and others are checked on different paths; both refuse the same.
    const char* kRefused[] = {"",    "/abs", "../up", "a/../../b", "a/./b",  "a//b", "C:x", "C:/x", "dir/",
                              ".",   "..",   "a/.",   "a/..",      "z:",     "ä/../b", "ä//b", "/ä",  "ä/.",
                              "C:ä", "ä/"};
    for (const char* name : kRefused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(writer.AddBuffer(wxString::FromUTF8(name), "x", 1, 5, FixedTime()).code, ZipErrorCode::InvalidName);
    }
    EXPECT_TRUE(writer.AddBuffer("same", "1", 1, 5, FixedTime()).Ok());
    EXPECT_EQ(writer.AddBuffer("same", "2", 1, 5, FixedTime()).code, ZipErrorCode::DuplicateName);
    // A backslash is part of a Linux name; the entry is made on Unix, where readers keep it.
    EXPECT_TRUE(writer.AddBuffer("a\\b", "3", 1, 5, FixedTime()).Ok());
    // A drive only begins a name; dots inside a part are ordinary.
    EXPECT_TRUE(writer.AddBuffer("x/C:y", "4", 1, 5, FixedTime()).Ok());
    EXPECT_TRUE(writer.AddBuffer(wxString::FromUTF8("ä/..b/c."), "5", 1, 5, FixedTime()).Ok());
    ASSERT_TRUE(writer.Close().Ok());
    EXPECT_EQ(writer.TakeResults().size(), 4u) << "refused calls produce no result";
    ExpectToolsAccept(archive);
    ExpectExtractsTo(archive, {{"same", "1"}, {"a\\b", "3"}, {"x/C:y", "4"}, {"ä/..b/c.", "5"}});
}

// The names taken are kept in a filter that is made again, larger, from the names written
// each time it fills: repeats are still refused past every such point, and no new name is.
TEST_F(ZipWriterTest, RepeatedNamesAreRefusedAmongManyNames)
{
    ZipWriter writer;
    const fs::path archive = m_temp / "many.zip";
    ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
    constexpr int kNames = 70000;  // past the first refill of the filter
    int refused = 0;
    for (int i = 0; i < kNames; ++i) {
        const wxString name = wxString::Format("d%d/f%d", i % 97, i);
        if (!writer.AddBuffer(name, "x", 1, 0, FixedTime()).Ok())
            ++refused;
        if (i % 4096 == 4095)
            writer.TakeResults();
    }
    EXPECT_EQ(refused, 0) << "new names refused";
    for (const int i : {0, 1, 65535, 65536, kNames - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writer.AddBuffer(wxString::Format("d%d/f%d", i % 97, i), "y", 1, 0, FixedTime()).code,
                  ZipErrorCode::DuplicateName);
    }
    EXPECT_TRUE(writer.AddBuffer("last", "z", 1, 0, FixedTime()).Ok());
    ASSERT_TRUE(writer.Close().Ok());
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    EXPECT_EQ(reader.Entries().size(), static_cast<std::size_t>(kNames + 1));
    ExpectToolsAccept(archive);
}

TEST_F(ZipWriterTest, WriteFailureFailsTheArchiveAndRemovesIt)
{
    const std::string content = RandomBytes(3 << 20, 21);
    WriteFile(m_temp / "random.bin", content);
    const fs::path archive = m_temp / "full.zip";
    ZipStatus closed;
    std::vector<ZipEntryResult> results;
    ZipStatus later;
    {
        FileSizeLimit limit(1 << 20);
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
        EXPECT_TRUE(writer.AddFile("random.bin", FromFsPath(m_temp / "random.bin"), 5, FixedTime()).Ok());
        writer.Flush();
        later = writer.AddBuffer("later", "x", 1, 5, FixedTime());
        closed = writer.Close();
        results = writer.TakeResults();
    }
    EXPECT_EQ(closed.code, ZipErrorCode::WriteFailed);
    EXPECT_FALSE(closed.message.empty());
    EXPECT_EQ(later.code, ZipErrorCode::WriteFailed);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status.code, ZipErrorCode::WriteFailed);
    EXPECT_FALSE(fs::exists(archive)) << "a failed archive is removed";
}

TEST_F(ZipWriterTest, AbandonedWriterRemovesItsFile)
{
    const fs::path archive = m_temp / "abandoned.zip";
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
        ASSERT_TRUE(writer.AddBuffer("a", "a", 1, 5, FixedTime()).Ok());
        EXPECT_TRUE(fs::exists(archive));
    }
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(ZipWriterTest, OpenFailsWhereNoFileCanBeCreated)
{
    ZipWriter writer;
    const ZipStatus status = writer.Open(FromFsPath(m_temp / "no" / "such" / "folder.zip"));
    EXPECT_EQ(status.code, ZipErrorCode::OpenFailed);
    EXPECT_FALSE(status.detail.empty());
}

}  // namespace
