#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/common/zip/ZipWriter.h"
#include "tests/core/common/zip/ZipTestTools.h"

// Archives past 4 GiB. Slow (tens of seconds, and the second needs about 4.2 GB of
// free disk), so they are disabled; run them with
//   test_common --gtest_also_run_disabled_tests --gtest_filter='ZipLargeTest.*'
namespace {

constexpr uint64_t kGiB = 1ull << 30;

// A sparse file of zeros with a marker at its end, so a wrong offset shows.
fs::path MakeSparseFile(const fs::path& path, uint64_t size)
{
    WriteFile(path, "");
    fs::resize_file(path, size);
    FILE* file = std::fopen(path.c_str(), "r+b");
    std::fseek(file, static_cast<long>(size - 4), SEEK_SET);
    std::fwrite("TAIL", 1, 4, file);
    std::fclose(file);
    return path;
}

uint64_t FreeBytes(const fs::path& path)
{
    struct statvfs info {};
    return statvfs(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.f_bavail) * info.f_frsize : 0;
}

void WriteAndCheck(const fs::path& folder, uint64_t bigSize, int level)
{
    const fs::path big = MakeSparseFile(folder / "big.bin", bigSize);
    WriteFile(folder / "after.txt", "after the big one");
    const fs::path archive = folder / "large.zip";
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(FromFsPath(archive)).Ok());
        ASSERT_TRUE(writer.AddFile("big.bin", FromFsPath(big), level, FixedTime()).Ok());
        ASSERT_TRUE(writer.AddFile("after.txt", FromFsPath(folder / "after.txt"), level, FixedTime()).Ok());
        ASSERT_TRUE(writer.Close().Ok());
        const auto results = writer.TakeResults();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].size, bigSize);
    }
    fs::remove(big);
    ExpectToolsAccept(archive);

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ASSERT_EQ(reader.Entries().size(), 2u);
    EXPECT_EQ(reader.Entries()[0].size, bigSize);
    const fs::path out = folder / "out";
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(out));
    EXPECT_TRUE(result.status.Ok()) << CodeName(result.status) << " " << result.status.detail;
    EXPECT_EQ(fs::file_size(out / "big.bin"), bigSize);
    EXPECT_EQ(ReadFile(out / "after.txt"), "after the big one");
}

TEST(ZipLargeTest, DISABLED_EntryOver4GiBCompressed)
{
    TempDir temp;
    WriteAndCheck(temp.Path(), 5 * kGiB, 1);
}

TEST(ZipLargeTest, DISABLED_OffsetsOver4GiBStored)
{
    TempDir temp;
    if (FreeBytes(temp.Path()) < 9 * kGiB)
        GTEST_SKIP() << "needs about 9 GB of free disk for the archive and its extraction";
    WriteAndCheck(temp.Path(), 4 * kGiB + 100, 0);
}

}  // namespace
