#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "tests/core/common/zip/ZipTestTools.h"

// An archive whose central records outgrow the in-memory budget keeps them in a scratch
// file; these tests force that with a budget of nothing, a cache of two tiny blocks (so
// records and names straddle blocks and get evicted) and name-check runs of a few keys
// (so the check merges many runs), and compare every answer with the in-memory reader's.

namespace {

// Writes an archive of "name<TAB>data" lines (argv[2]); a name ending in '/' is a folder,
// "@link" data makes a link entry. Names are stored exactly as given.
const char* kPythonLister = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for line in open(sys.argv[2], encoding='utf-8').read().split('\n'):
        if not line:
            continue
        name, data = line.split('\t')
        info = zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6))
        info.create_system = 3
        info.external_attr = (0o40755 if name.endswith('/') else 0o100640) << 16
        if data == '@link':
            info.external_attr = 0o120777 << 16
            data = '../first.txt'
        info.compress_type = zipfile.ZIP_STORED if len(data) % 2 else zipfile.ZIP_DEFLATED
        z.writestr(info, data.encode())
)";

ZipReaderOptions SpillEverything(const fs::path& scratch)
{
    ZipReaderOptions options;
    options.inMemoryEntries = 0;
    options.scratchFolder = FromFsPath(scratch);
    options.sortRunItems = 3;
    options.spill.blockSize = 64;
    options.spill.blocks = 2;
    return options;
}

// The descriptors of this process that lead into `folder` (an unnamed file shows as
// "folder/#inode (deleted)").
std::size_t OpenFilesIn(const fs::path& folder)
{
    std::size_t count = 0;
    const std::string prefix = fs::weakly_canonical(folder).string() + "/";
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(fd.path(), ec);
        if (!ec && target.string().rfind(prefix, 0) == 0)
            ++count;
    }
    return count;
}

std::string Data(const ZipReader& reader, std::size_t index, ZipStatus& status)
{
    std::string data;
    const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
    status = reader.ReadEntry(index, *scratch, [&](const unsigned char* bytes, std::size_t size) {
        data.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    }, ZipStatus::Error(ZipErrorCode::Internal, "stopped"));
    return data;
}

std::vector<std::string> FailedNames(const ZipExtractResult& result)
{
    std::vector<std::string> names;
    for (const auto& failure : result.failures)
        names.push_back(failure.name.utf8_string() + " " + CodeName(failure.status));
    return names;
}

class ZipSpillTest : public ::testing::Test {
protected:
    fs::path Scratch() const { return m_temp / "scratch"; }

    fs::path Build(const std::vector<std::pair<std::string, std::string>>& items)
    {
        const fs::path archive = m_temp / ("list-" + std::to_string(m_count++) + ".zip");
        std::string spec;
        for (const auto& [name, data] : items)
            spec += name + "\t" + data + "\n";
        WriteFile(m_temp / "spec.txt", spec);
        const ToolResult made = RunPython(kPythonLister, {archive.string(), (m_temp / "spec.txt").string()});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return archive;
    }

    TempDir m_temp;
    int m_count = 0;
};

TEST_F(ZipSpillTest, SpilledRecordsAnswerAsTheInMemoryOnes)
{
    std::vector<std::pair<std::string, std::string>> items = {
        {"first.txt", "the first"},
        {"Ünïcödé/名前 with a rather long name to straddle the cache blocks.txt", "non-ASCII"},
        {"empty.txt", ""},
        {"folder/", ""},
        {"folder/link", "@link"},
        {"dup.txt", "first dup"},
    };
    for (int i = 0; i < 300; ++i)
        items.emplace_back("tree/" + std::to_string(i % 7) + "/file-" + std::to_string(i) + ".dat",
                           std::string(static_cast<std::size_t>(i * 13 % 997), static_cast<char>('a' + i % 26)));
    items.emplace_back("dup.txt", "second dup");
    items.emplace_back("last.txt", "the last");
    const fs::path archive = Build(items);

    ZipReader memory;
    ASSERT_TRUE(memory.Open(FromFsPath(archive)).Ok());
    ZipReader spilled(SpillEverything(Scratch()));
    const ZipStatus opened = spilled.Open(FromFsPath(archive));
    ASSERT_TRUE(opened.Ok()) << opened.detail;
    ASSERT_TRUE(spilled.Spilled());
    EXPECT_FALSE(memory.Spilled());
    ASSERT_EQ(spilled.EntryCount(), memory.EntryCount());
    ASSERT_EQ(spilled.EntryCount(), items.size());

    std::vector<std::string> expected(memory.EntryCount());
    for (std::size_t i = 0; i < memory.EntryCount(); ++i) {
        SCOPED_TRACE(i);
        const ZipEntry a = memory.GetEntry(i);
        const ZipEntry b = spilled.Entries()[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.name.utf8_string(), items[i].first);
        EXPECT_EQ(b.size, a.size);
        EXPECT_EQ(b.compressedSize, a.compressedSize);
        EXPECT_EQ(b.crc, a.crc);
        EXPECT_TRUE(b.time.IsEqualTo(a.time));
        EXPECT_EQ(b.method, a.method);
        EXPECT_EQ(b.localHeaderOffset, a.localHeaderOffset);
        EXPECT_EQ(b.isFolder, a.isFolder);
        EXPECT_EQ(b.facts.mode, a.facts.mode);
        ZipStatus problemA;
        ZipStatus problemB;
        const auto pathA = memory.EntryPath(i, &problemA);
        const auto pathB = spilled.EntryPath(i, &problemB);
        ASSERT_EQ(pathA.has_value(), pathB.has_value());
        if (pathA) {
            EXPECT_EQ(pathB->parts, pathA->parts);
        }
        EXPECT_EQ(problemB.code, problemA.code);
        ZipStatus readA;
        ZipStatus readB;
        expected[i] = Data(memory, i, readA);
        EXPECT_EQ(Data(spilled, i, readB), expected[i]);
        EXPECT_EQ(readB.code, readA.code);
    }
    // The second "dup.txt" is the clash; its data still reads.
    ZipStatus dupProblem;
    EXPECT_FALSE(spilled.EntryPath(items.size() - 2, &dupProblem));
    EXPECT_EQ(dupProblem.code, ZipErrorCode::DuplicateName);

    const wxString kFound[] = {"first.txt", "last.txt", "dup.txt", wxString::FromUTF8("Ünïcödé/名前 with a rather "
                                                                                    "long name to straddle the cache "
                                                                                    "blocks.txt"),
                               "tree/5/file-299.dat"};
    for (const wxString& name : kFound) {
        SCOPED_TRACE(name.utf8_string());
        ASSERT_TRUE(spilled.Find(name));
        EXPECT_EQ(spilled.Find(name), memory.Find(name));
        EXPECT_EQ(spilled.GetEntry(*spilled.Find(name)).name, name);
    }
    EXPECT_EQ(*spilled.Find("dup.txt"), 5u);
    EXPECT_FALSE(spilled.Find("missing.txt"));
    EXPECT_FALSE(spilled.Find("tree/6"));
    EXPECT_FALSE(spilled.Find("FIRST.TXT"));

    // Several threads read at once through the one cache, in and out of order.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            const std::size_t count = spilled.EntryCount();
            for (std::size_t n = 0; n < count; ++n) {
                const std::size_t i = t % 2 ? n : (n * 7 + static_cast<std::size_t>(t)) % count;
                ZipStatus status;
                if (Data(spilled, i, status) != expected[i] || spilled.GetEntry(i).name.utf8_string() != items[i].first)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);

    // Extraction and test find the same and write the same.
    const ZipExtractResult fromMemory = memory.ExtractAll(FromFsPath(m_temp / "out-memory"));
    const ZipExtractResult fromSpill = spilled.ExtractAll(FromFsPath(m_temp / "out-spill"), {.threads = 4});
    EXPECT_EQ(FailedNames(fromSpill), FailedNames(fromMemory));
    EXPECT_EQ(FailedNames(fromSpill), std::vector<std::string>{"dup.txt DuplicateName"});
    EXPECT_EQ(fromSpill.succeeded, fromMemory.succeeded);
    EXPECT_EQ(ReadTree(m_temp / "out-spill"), ReadTree(m_temp / "out-memory"));
    EXPECT_EQ(fs::read_symlink(m_temp / "out-spill" / "folder" / "link"), "../first.txt");
    EXPECT_EQ(FailedNames(spilled.TestAll({.threads = 3})), FailedNames(memory.TestAll()));
}

TEST_F(ZipSpillTest, SpilledNameCheckRefusesWhatTheInMemoryOneRefuses)
{
    struct Case {
        const char* title;
        std::vector<std::string> names;
        std::vector<std::string> failed;
    };
    const Case kCases[] = {
        {"nothing clashes", {"a/", "a/b/", "a/b/c.txt", "a/b/d.txt", "a/e.txt", "f.txt"}, {}},
        {"a folder repeats", {"a/x.txt", "a/", "a/", "a/y/", "a/y/z.txt"}, {}},
        {"duplicate files keep the first", {"d.txt", "e.txt", "d.txt", "e/f.txt", "d.txt"},
         {"d.txt DuplicateName", "d.txt DuplicateName"}},
        {"file in the way of later folders", {"x", "x/y.txt", "x/", "x/z/w.txt", "q.txt"},
         {"x/y.txt DuplicateName", "x/ DuplicateName", "x/z/w.txt DuplicateName"}},
        {"folder in the way of a later file", {"p/q/r.txt", "p/q", "p", "p/q/s.txt"},
         {"p/q DuplicateName", "p DuplicateName"}},
        {"a file after its own folder entry", {"m/", "m", "m/n.txt"}, {"m DuplicateName"}},
        {"a clashing entry claims nothing", {"k", "k/l.txt", "k/l.txt/", "o.txt"},
         {"k/l.txt DuplicateName", "k/l.txt/ DuplicateName"}},
        {"unsafe names", {"ok.txt", "../up.txt", "a//b.txt", "/abs.txt", "ok.txt"},
         {"../up.txt UnsafeName", "a//b.txt UnsafeName", "/abs.txt UnsafeName", "ok.txt DuplicateName"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        std::vector<std::pair<std::string, std::string>> items;
        for (const std::string& name : c.names)
            items.emplace_back(name, name.back() == '/' ? "" : "data of " + name);
        const fs::path archive = Build(items);
        ZipReader memory;
        ASSERT_TRUE(memory.Open(FromFsPath(archive)).Ok());
        EXPECT_EQ(FailedNames(memory.TestAll()), c.failed);
        for (const std::size_t runItems : {std::size_t{2}, std::size_t{5}, std::size_t{1000}}) {
            SCOPED_TRACE(runItems);
            ZipReaderOptions options = SpillEverything(Scratch());
            options.sortRunItems = runItems;
            ZipReader spilled(options);
            ASSERT_TRUE(spilled.Open(FromFsPath(archive)).Ok());
            ASSERT_TRUE(spilled.Spilled());
            EXPECT_EQ(FailedNames(spilled.TestAll()), c.failed);
            fs::remove_all(m_temp / "out");
            EXPECT_EQ(FailedNames(spilled.ExtractAll(FromFsPath(m_temp / "out"))), c.failed);
        }
    }
}

// Archives of more than a thousand entries have their names' keys made on several threads:
// clashes and unsafe names far apart in the archive are still found, each entry once.
TEST_F(ZipSpillTest, SpilledNameCheckOfManyEntriesFindsClashesFarApart)
{
    std::vector<std::pair<std::string, std::string>> items;
    const auto add = [&](const std::string& name) {
        items.emplace_back(name, name.back() == '/' ? "" : "data of " + name);
    };
    add("late");
    add("d7/sub/f.txt");
    for (int i = 0; i < 4500; ++i) {
        add("d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt");
        if (i == 1500)
            add("d3/");
        if (i == 2100)
            add("../up.txt");
        if (i == 3000)
            add("d5/f5.txt");
        if (i == 3500)
            add("d7/sub");
        if (i == 4000)
            add("late/x.txt");
    }
    add("d3/");
    const std::vector<std::string> expected = {"../up.txt UnsafeName", "d5/f5.txt DuplicateName",
                                               "d7/sub DuplicateName", "late/x.txt DuplicateName"};
    const fs::path archive = Build(items);
    ZipReader memory;
    ASSERT_TRUE(memory.Open(FromFsPath(archive)).Ok());
    ASSERT_EQ(FailedNames(memory.TestAll()), expected);
    for (const std::size_t runItems : {std::size_t{7}, std::size_t{40000}}) {
        SCOPED_TRACE(runItems);
        ZipReaderOptions options = SpillEverything(Scratch());
        options.sortRunItems = runItems;
        options.spill.blockSize = 4096;
        ZipReader spilled(options);
        ASSERT_TRUE(spilled.Open(FromFsPath(archive)).Ok());
        ASSERT_TRUE(spilled.Spilled());
        const ZipExtractResult tested = spilled.TestAll({.threads = 4});
        EXPECT_EQ(FailedNames(tested), expected);
        EXPECT_EQ(tested.succeeded, items.size() - expected.size());
    }
}

TEST_F(ZipSpillTest, TheScratchFilesLeaveNothingBehind)
{
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < 40; ++i)
        items.emplace_back("f" + std::to_string(i) + ".txt", "data");
    const fs::path archive = Build(items);
    const std::string whole = ReadFile(archive);

    ZipReader reader(SpillEverything(Scratch()));
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ASSERT_TRUE(reader.Spilled());
    EXPECT_GT(OpenFilesIn(Scratch()), 0u);
    EXPECT_TRUE(fs::is_empty(Scratch()));  // never under a name
    reader.Close();
    EXPECT_EQ(OpenFilesIn(Scratch()), 0u);

    // A directory whose last record is damaged fails after the others were stored.
    const std::size_t end = whole.rfind("PK\x05\x06");
    ASSERT_NE(end, std::string::npos);
    std::string damaged = whole;
    damaged[whole.rfind("PK\x01\x02") + 1] = 'Q';
    WriteFile(m_temp / "damaged.zip", damaged);
    const ZipStatus failed = reader.Open(FromFsPath(m_temp / "damaged.zip"));
    EXPECT_EQ(failed.code, ZipErrorCode::BadCentralDirectory);
    EXPECT_EQ(OpenFilesIn(Scratch()), 0u);
    EXPECT_TRUE(fs::is_empty(Scratch()));
    EXPECT_EQ(reader.EntryCount(), 0u);

    // Reopened after the failure, it answers again.
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    EXPECT_EQ(reader.EntryCount(), items.size());
    EXPECT_TRUE(reader.TestAll().status.Ok());
}

TEST_F(ZipSpillTest, WithoutAScratchFolderTheRecordsStayInMemory)
{
    const fs::path archive = Build({{"a.txt", "alpha"}, {"b/c.txt", "gamma"}});
    WriteFile(Scratch(), "a file where the scratch folder would be");
    ZipReader reader(SpillEverything(Scratch()));
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    EXPECT_FALSE(reader.Spilled());
    EXPECT_EQ(reader.Find("b/c.txt"), 1u);
    EXPECT_TRUE(reader.TestAll().status.Ok());
}

}  // namespace
