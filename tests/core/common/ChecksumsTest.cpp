#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "core/common/Checksums.h"
#include "core/common/Crc32.h"
#include "core/common/Sha1.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Crc(const std::string& bytes)
{
    Crc32 crc;
    crc.Update(bytes.data(), bytes.size());
    return crc.ToHex();
}

std::string Sha(const std::string& bytes)
{
    return Sha1().HashText(bytes);
}

std::string PythonCrc(const fs::path& file)
{
    const ToolResult result = RunTool(
        {Python(), "-c",
         "import sys, zlib\n"
         "c = 0\n"
         "with open(sys.argv[1], 'rb') as f:\n"
         "    for block in iter(lambda: f.read(1 << 20), b''):\n"
         "        c = zlib.crc32(block, c)\n"
         "print('%08x' % c)\n",
         file.native()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output.substr(0, 8);
}

std::string SevenZipCrc(const fs::path& file)
{
    const ToolResult result = RunTool({"7z", "h", "-scrcCRC32", file.native()});
    const std::string marker = "CRC32  for data:";
    const size_t at = result.output.find(marker);
    if (at == std::string::npos)
        return "7z output: " + result.output;
    std::string value = result.output.substr(result.output.find_first_not_of(' ', at + marker.size()), 8);
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

std::string Sha1Sum(const std::string& bytes)
{
    const ToolResult result = RunTool({"sha1sum"}, bytes);
    EXPECT_EQ(result.exitCode, 0);
    return result.output.substr(0, 40);
}

}  // namespace

TEST(Checksums, Crc32KnownAnswers)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* crc;
    } kCases[] = {
        {"check value", "123456789", "cbf43926"},
        {"no bytes", "", "00000000"},
        {"one zero byte", std::string(1, '\0'), "d202ef8d"},
        {"pangram", "The quick brown fox jumps over the lazy dog", "414fa339"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Crc(c.bytes), c.crc);
    }
    Crc32 split;
    split.Update("1234", 4);
    split.Update("56789", 5);
    EXPECT_EQ(split.ToHex(), "cbf43926");
    EXPECT_EQ(split.GetValue(), 0xcbf43926u);
}

// Every length, start and running value gives zlib's CRC-32, whichever way it is computed.
TEST(Checksums, Crc32AgreesWithZlibAtEveryLengthAndAlignment)
{
    std::mt19937 random(7);
    std::vector<unsigned char> data((1 << 20) + 64);
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>(random());
    for (std::size_t size = 0; size <= 1100; ++size) {
        for (const std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{15}}) {
            const uint32_t running = static_cast<uint32_t>(random());
            ASSERT_EQ(Crc32Of(running, data.data() + start, size),
                      static_cast<uint32_t>(crc32_z(running, data.data() + start, size)))
                << size << " bytes from " << start;
        }
    }
    const uint32_t whole = static_cast<uint32_t>(crc32_z(0, data.data() + 3, data.size() - 3));
    EXPECT_EQ(Crc32Of(0, data.data() + 3, data.size() - 3), whole);
    for (const std::size_t cut : {std::size_t{1}, std::size_t{127}, std::size_t{128}, std::size_t{4099}}) {
        Crc32 split;
        split.Update(data.data() + 3, cut);
        split.Update(data.data() + 3 + cut, data.size() - 3 - cut);
        EXPECT_EQ(split.GetValue(), whole) << cut;
    }
}

TEST(Checksums, Sha1KnownAnswers)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* digest;
    } kCases[] = {
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sha(c.bytes), c.digest);
    }
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex(wxString::FromUTF8("Übersicht données")), wxString(Sha1Sum("Übersicht données")));
}

TEST(Checksums, Sha1MatchesSha1sumAcrossBlockBoundariesAndSplits)
{
    std::mt19937 random(42);
    for (size_t length : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 65537u}) {
        SCOPED_TRACE(length);
        const std::string bytes = RandomBytes(length, static_cast<uint32_t>(length));
        const std::string expected = Sha1Sum(bytes);
        EXPECT_EQ(Sha(bytes), expected);
        // Fed in random pieces, and read out midway without disturbing the running hash.
        Sha1 pieces;
        for (size_t at = 0; at < length;) {
            const size_t piece = std::min<size_t>(length - at, random() % 150);
            pieces.Update(bytes.data() + at, piece);
            at += piece;
            if (at == length / 2) {
                EXPECT_EQ(pieces.ToHex(), Sha(bytes.substr(0, at)));
            }
        }
        EXPECT_EQ(pieces.ToHex(), expected);
        pieces.Finish();
        EXPECT_EQ(pieces.ToHex(), expected);
    }
}

TEST(Checksums, FileChecksumsAgreeWithZlibAnd7z)
{
    TempDir temp;
    const struct {
        const char* name;
        size_t size;
    } kFiles[] = {
        {"empty", 0},
        {"small", 9},
        {"one block", 1 << 20},
        {"one block and one byte", (1 << 20) + 1},
        {"several blocks", (3 << 20) + 12345},
    };
    const bool have7z = HaveTool("7z");
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.name);
        const fs::path file = temp / f.name;
        WriteFile(file, RandomBytes(f.size, static_cast<uint32_t>(f.size)));
        const std::optional<wxString> crc = ReadFileChecksum(FromFsPath(file));
        ASSERT_TRUE(crc.has_value());
        EXPECT_EQ(crc->utf8_string(), PythonCrc(file));
        if (have7z && f.size > 0) {
            EXPECT_EQ(crc->utf8_string(), SevenZipCrc(file));
        }
        EXPECT_EQ(GetFileChecksum(FromFsPath(file)), *crc);
    }
    EXPECT_EQ(GetFileChecksum(FromFsPath(temp / "empty")), "00000000");

    WriteFile(temp / "Übersicht données.txt", "123456789");
    EXPECT_EQ(GetFileChecksum(FromFsPath(temp / "Übersicht données.txt")), "cbf43926");
}

// A link is never followed: its checksum is that of its target text, whatever it points
// at, one by one and in a batch.
TEST(Checksums, LinksHaveTheChecksumOfTheirTargetText)
{
    TempDir temp;
    WriteFile(temp / "file.txt", "the file's own bytes");
    fs::create_directories(temp / "folder");
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string target;
    } kLinks[] = {
        {"to a file", "file.txt"},
        {"to a folder", "folder"},
        {"to a pipe", "pipe"},
        {"dangling", "missing/nowhere"},
        {"absolute", (temp / "file.txt").string()},
    };
    std::vector<wxString> paths;
    for (const auto& l : kLinks) {
        SCOPED_TRACE(l.name);
        const fs::path link = temp / (std::string("link ") + l.name);
        fs::create_symlink(l.target, link);
        paths.push_back(FromFsPath(link));
        const std::optional<wxString> crc = ReadFileChecksum(paths.back());
        ASSERT_TRUE(crc.has_value());
        EXPECT_EQ(crc->utf8_string(), Crc(l.target));
    }
    std::vector<std::optional<wxString>> batch(paths.size());
    ForEachFileChecksum(
        paths.size(), [&](std::size_t i) { return paths[i]; },
        [&](std::size_t i, const std::optional<wxString>& crc) { batch[i] = crc; });
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kLinks[i].name);
        ASSERT_TRUE(batch[i].has_value());
        EXPECT_EQ(batch[i]->utf8_string(), Crc(kLinks[i].target));
    }
}

TEST(Checksums, FilesThatCannotBeReadHaveNoChecksum)
{
    TempDir temp;
    fs::create_directories(temp / "folder");
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        wxString path;
    } kCases[] = {
        {"empty path", ""},
        {"missing file", FromFsPath(temp / "missing")},
        {"folder", FromFsPath(temp / "folder")},
        {"pipe (must not block)", FromFsPath(temp / "pipe")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadFileChecksum(c.path).has_value());
        EXPECT_EQ(GetFileChecksum(c.path), "");
    }
    // sysfs files claim 4096 bytes and deliver a few: a short read, never a checksum.
    const char kShort[] = "/sys/devices/system/cpu/online";
    if (fs::exists(kShort) && fs::file_size(kShort) > ReadFile(kShort).size()) {
        EXPECT_FALSE(ReadFileChecksum(kShort).has_value());
    }
}

// Checking a file of one's own leaves its access time as it was, also where the file
// system would update it on the read (an access time older than the modification time).
TEST(Checksums, ReadingAnOwnFileKeepsItsAccessTime)
{
    TempDir temp;
    const fs::path file = temp / "restored.txt";
    WriteFile(file, std::string(100000, 'r'));
    const struct timespec times[2] = {{1000000000, 0}, {1500000000, 0}};  // atime, mtime
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_EQ(ReadFileChecksum(FromFsPath(file)), wxString(Crc(std::string(100000, 'r'))));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(after.st_mtim.tv_sec, times[1].tv_sec);
}
