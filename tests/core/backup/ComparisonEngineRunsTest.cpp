#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/ComparisonEngineRuns.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

namespace {

using Pairs = std::vector<std::pair<std::string, uint64_t>>;

Pairs SortedByBytes(Pairs pairs)
{
    std::sort(pairs.begin(), pairs.end());  // std::string compares as unsigned bytes
    return pairs;
}

Pairs Drain(KeyRunSorter& sorter)
{
    Pairs out;
    std::string key;
    uint64_t value = 0;
    while (sorter.Next(key, value))
        out.emplace_back(key, value);
    return out;
}

// Names whose byte order differs from their order as wide characters or as the
// toolkit compares them: '-' sorts before '/', a UTF-8 lead byte after every ASCII
// letter, an invalid byte after everything, upper case before lower case.
Pairs HostileNames()
{
    return {{"a/b", 1},          {"a-b", 2},        {"a", 3},           {"\xc3\xa9t\xc3\xa9", 4},
            {"z", 5},            {"Z", 6},          {"\xff\xfe.bin", 7}, {"", 8},
            {"line\nbreak", 9},  {"back\\slash", 10}, {"a/b", 0},        {"\xe2\x82\xac", 11},
            {std::string("a\0b", 3), 12},        {"dup", 14},       {"dup", 13},        {std::string(300, 'q'), 15}};
}

class ComparisonEngineRunsTest : public ::testing::Test {
protected:
    ComparisonEngineRunsTest() { fs::create_directories(m_folder); }
    wxString Folder() const { return FromFsPath(m_folder) + "/"; }

    TempDir m_temp;
    const fs::path m_folder = m_temp / "HarbellTemp";
};

}  // namespace

TEST_F(ComparisonEngineRunsTest, SortsByBytesInMemoryAndAcrossManyRuns)
{
    Pairs many = HostileNames();
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        std::string key;
        for (int n = static_cast<int>(random() % 40); n > 0; --n)
            key.push_back(static_cast<char>(random() % 256));
        many.emplace_back(key, random() % 100);
    }
    struct Case {
        const char* name;
        Pairs pairs;
        std::size_t runBytes;
    };
    const Case kCases[] = {
        {"hostile names in one batch", HostileNames(), 4 << 20},
        {"hostile names, a run per pair or two", HostileNames(), 1},
        {"many pairs in memory", many, 4 << 20},
        {"many pairs in small runs", many, 4096},
        {"nothing", {}, 64},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SpillFile file(Folder());
        EXPECT_FALSE(file.InMemory());
        KeyRunSorter sorter(file, c.runBytes);
        for (const auto& [key, value] : c.pairs)
            sorter.Add(key, value);
        ASSERT_TRUE(sorter.Finish());
        EXPECT_EQ(sorter.Count(), c.pairs.size());
        EXPECT_EQ(Drain(sorter), SortedByBytes(c.pairs));
        EXPECT_FALSE(sorter.Failed());
        EXPECT_EQ(file.Size() > 0, c.runBytes < 4 << 20 && !c.pairs.empty());
    }
    // The scratch files have no names: nothing is left in the folder, however the run ends.
    EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(ComparisonEngineRunsTest, RecordsReadBackAcrossBufferBoundaries)
{
    SpillFile file(Folder());
    SpillWriter writer(file, 7);
    const Pairs names = HostileNames();
    for (const auto& [name, number] : names) {
        writer.WriteBytes(name);
        writer.WriteU64(number);
    }
    ASSERT_TRUE(writer.Flush());
    SpillReader reader(file, 0, file.Size(), 5);
    for (const auto& [name, number] : names) {
        std::string read;
        uint64_t value = 0;
        ASSERT_TRUE(reader.ReadBytes(read));
        ASSERT_TRUE(reader.ReadU64(value));
        EXPECT_EQ(read, name);
        EXPECT_EQ(value, number);
    }
    EXPECT_TRUE(reader.AtEnd());
    uint32_t past = 0;
    EXPECT_FALSE(reader.ReadU32(past));
}

// Texts (change-list paths, staged files' names) read back exactly, whatever they hold:
// characters outside the first plane, a name that is no valid UTF-8 as the file system
// gave it, a nul, nothing at all.
TEST_F(ComparisonEngineRunsTest, TextsReadBackExactly)
{
    std::vector<wxString> texts = {wxString(), wxString::FromUTF8("d\xc3\xa9j\xc3\xa0/r\xc3\xa9sum\xc3\xa9.txt"),
                                   wxString::FromUTF8("\xf0\x9f\x93\x81/\xf0\x9f\x98\x80"),
                                   FromFsBytes("bad\xff\xfe/name"), wxString(L"a\0b", 3), wxString(3000, 'w'),
                                   ".newfiles/t0/12", wxString("back\\slash")};
    SpillFile file(Folder());
    SpillWriter writer(file, 7);
    for (const wxString& text : texts)
        writer.WriteText(text);
    ASSERT_TRUE(writer.Flush());
    SpillReader reader(file, 0, file.Size(), 5);
    for (const wxString& text : texts) {
        wxString read = "stale";
        ASSERT_TRUE(reader.ReadText(read));
        EXPECT_EQ(read.ToStdWstring(), text.ToStdWstring());
    }
    EXPECT_TRUE(reader.AtEnd());
    wxString past;
    EXPECT_FALSE(reader.ReadText(past));
}

// Where no scratch file can be made the records stay in memory and come out the same.
TEST_F(ComparisonEngineRunsTest, AFolderThatCannotHoldFilesKeepsTheRecordsInMemory)
{
    const fs::path blocker = m_folder / "a file";
    {
        UniqueFd fd(::open(blocker.c_str(), O_WRONLY | O_CREAT, 0600));
        ASSERT_TRUE(fd.Valid());
    }
    for (const wxString& folder : {FromFsPath(blocker / "HarbellTemp") + "/", wxString()}) {
        SCOPED_TRACE(folder.utf8_string());
        SpillFile file(folder);
        EXPECT_TRUE(file.InMemory());
        KeyRunSorter sorter(file, 1);
        for (const auto& [key, value] : HostileNames())
            sorter.Add(key, value);
        ASSERT_TRUE(sorter.Finish());
        EXPECT_EQ(Drain(sorter), SortedByBytes(HostileNames()));
    }
}

// A file that takes no more writes (a full disk; here the process's file size limit) is
// reported, never read as fewer records.
TEST_F(ComparisonEngineRunsTest, AFileThatRefusesWritesIsReported)
{
    struct SizeLimit {
        rlimit before{};
        void (*signal)(int) = SIG_DFL;
        SizeLimit(rlim_t bytes)
        {
            ::getrlimit(RLIMIT_FSIZE, &before);
            signal = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
            const rlimit limit{bytes, before.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~SizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, signal);
        }
    };
    {
        SpillFile file(Folder());
        ASSERT_FALSE(file.InMemory());
        const SizeLimit limit(0);
        SpillWriter writer(file, 16);
        writer.WriteBytes(std::string(100, 'x'));
        EXPECT_FALSE(writer.Flush());
        EXPECT_TRUE(writer.Failed());
        EXPECT_EQ(file.Size(), 0u);
    }
    {
        SpillFile file(Folder());
        ASSERT_FALSE(file.InMemory());
        const SizeLimit limit(64);
        KeyRunSorter sorter(file, 1);
        for (const auto& [key, value] : HostileNames())
            sorter.Add(key, value);
        EXPECT_FALSE(sorter.Finish());
        EXPECT_TRUE(sorter.Failed());
        std::string key;
        uint64_t value = 0;
        EXPECT_FALSE(sorter.Next(key, value));
    }
}
