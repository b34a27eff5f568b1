#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/backup/patch/BlockPatchWriter.h"
#include "core/backup/patch/PatchApplier.h"
#include "core/backup/patch/PatchInfo.h"
#include "core/common/Utf8.h"
#include "tests/core/backup/patch/PatchTestSupport.h"

namespace {

class BlockPatchTest : public ::testing::Test {
protected:
    BlockPatchTest() : m_writer(FromFsPath(m_temp.Path() / "staging") + "/")
    {
        fs::create_directories(m_temp / "staging");
    }

    wxString Staging() const { return FromFsPath(m_temp / "staging") + "/"; }

    // Writes both versions, makes the patch of "docs/file.bin".
    PatchResult<CreatedPatch> Make(const std::string& oldBytes, const std::string& newBytes)
    {
        WriteFile(m_temp / "old" / "docs" / "file.bin", oldBytes);
        WriteFile(m_temp / "new" / "docs" / "file.bin", newBytes);
        return m_writer.CreatePatch(FromFsPath(m_temp / "old" / "docs" / "file.bin"),
                                    FromFsPath(m_temp / "new" / "docs" / "file.bin"), "docs/file.bin");
    }

    // Moves the patch's files to their stored places below "stored" and applies it.
    PatchStatus Apply(const fs::path& target, const CreatedPatch& made)
    {
        fs::remove_all(m_temp / "stored");
        PlaceAsStored(made, m_temp / "stored");
        const wxString root = FromFsPath(m_temp / "stored") + "/";
        PatchApplier applier(FromFsPath(target), root + made.patchInfoEntry, root);
        return applier.ApplyPatch();
    }

    TempDir m_temp;
    CountingRandom m_random;
    ScopedInstance<RandomSource> m_useRandom{m_random};
    BlockPatchWriter m_writer;
};

struct EditCase {
    const char* name;
    std::string oldBytes;
    std::string newBytes;
    PatchType type;
    std::size_t changedBlocks;
    std::uint64_t dataBytes;
    const char* order;  // element order the independent reader sees
};

std::vector<EditCase> EditCases()
{
    const std::string three = RandomBytes(3 * kMiB, 1);
    const std::string big = RandomBytes(3 * kMiB + 12345, 2);
    const std::string oneMiB = RandomBytes(kMiB, 3);
    const std::string oneMore = RandomBytes(kMiB + 1, 4);
    const std::string blocks = "PatchData,BinaryPatchData,PatchType";
    std::string grownWithZeros = RandomBytes(1000, 5);
    grownWithZeros[0] ^= 1;
    grownWithZeros.resize(2 * kMiB + 500, '\0');
    grownWithZeros.back() = 'z';
    static std::vector<std::string> orders;  // keeps the c_str()s below alive
    orders = {blocks, blocks + ",FinalFileSize", "PatchType,FinalFileSize", "PatchType,FinalFileSize,BinaryPatchData",
              "BinaryPatchData,PatchType"};
    const char* constant = orders[0].c_str();
    const char* notEqual = orders[1].c_str();
    const char* reductionEqual = orders[2].c_str();
    const char* increaseEqual = orders[3].c_str();
    const char* noBlocks = orders[4].c_str();
    return {
        {"10-byte edit in the middle", three, Overwritten(three, 1500000, "0123456789"), PatchType::Constant, 1,
         kMiB, constant},
        {"edit at the last byte", three, Overwritten(three, 3 * kMiB - 1, "!"), PatchType::Constant, 1, kMiB,
         constant},
        {"same bytes", three, three, PatchType::Constant, 0, 0, noBlocks},
        {"append", three, three + RandomBytes(100000, 6), PatchType::IncreaseEqual, 0, 100000, increaseEqual},
        {"truncate", three, three.substr(0, 1200000), PatchType::ReductionEqual, 0, 0, reductionEqual},
        {"truncate with an edit", three, Overwritten(three.substr(0, 2 * kMiB + 7), 5, "x"),
         PatchType::ReductionNotEqual, 1, kMiB, notEqual},
        {"insert near the start shifts every block", big, big.substr(0, 10) + "I" + big.substr(10),
         PatchType::IncreaseNotEqual, 4, big.size() + 1, notEqual},
        {"grow across a block boundary", oneMiB.substr(0, kMiB - 100), oneMiB + "tail",
         PatchType::IncreaseEqual, 0, 104, increaseEqual},
        {"grow across a block boundary with an edit", oneMiB.substr(0, kMiB - 100),
         Overwritten(oneMiB, 3, "e") + "tail", PatchType::IncreaseNotEqual, 2, kMiB + 4, notEqual},
        {"zero blocks past the old end are not stored", RandomBytes(1000, 5), grownWithZeros,
         PatchType::IncreaseNotEqual, 2, kMiB + 500, notEqual},
        {"empty to non-empty", "", RandomBytes(5000, 7), PatchType::IncreaseEqual, 0, 5000, increaseEqual},
        {"non-empty to empty", RandomBytes(5000, 8), "", PatchType::ReductionEqual, 0, 0, reductionEqual},
        {"exactly 1 MiB, last byte edited", oneMiB, Overwritten(oneMiB, kMiB - 1, "#"), PatchType::Constant, 1,
         kMiB, constant},
        {"1 MiB - 1 to 1 MiB + 1", oneMiB.substr(0, kMiB - 1), oneMiB + "+", PatchType::IncreaseEqual, 0, 2,
         increaseEqual},
        {"1 MiB + 1 to 1 MiB - 1, first byte edited", oneMore, Overwritten(oneMore.substr(0, kMiB - 1), 0, "~"),
         PatchType::ReductionNotEqual, 1, kMiB - 1, notEqual},
        {"1 MiB + 1, last byte edited", oneMore, Overwritten(oneMore, kMiB, "^"), PatchType::Constant, 1, 1,
         constant},
    };
}

TEST_F(BlockPatchTest, EditsRoundTripThroughOurApplierAndAnIndependentOne)
{
    for (const auto& c : EditCases()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_temp / "staging" / ".patchdata");
        const auto made = Make(c.oldBytes, c.newBytes);
        ASSERT_TRUE(made.Ok()) << made.status.detail;
        EXPECT_EQ(made.value.type, c.type);
        EXPECT_EQ(made.value.changedBlocks, c.changedBlocks);
        EXPECT_EQ(made.value.dataBytes, c.dataBytes);
        EXPECT_EQ(made.value.finalSize, c.newBytes.size());
        EXPECT_EQ(made.value.patchInfoStoredPath, ".patchdata\\docs\\file.bin.hbpinf");
        EXPECT_EQ(made.value.patchInfoEntry, ".patchdata/docs/file.bin.hbpinf");
        if (c.type == PatchType::ReductionEqual) {
            EXPECT_TRUE(made.value.dataFile.empty());
            EXPECT_TRUE(made.value.dataEntry.empty());
        } else {
            ASSERT_TRUE(fs::exists(ToFsPath(made.value.dataFile)));
            EXPECT_EQ(fs::file_size(ToFsPath(made.value.dataFile)), c.dataBytes);
        }

        WriteFile(m_temp / "ours.bin", c.oldBytes);
        const PatchStatus applied = Apply(m_temp / "ours.bin", made.value);
        ASSERT_TRUE(applied.Ok()) << PatchErrorName(applied.code) << " " << applied.detail;
        EXPECT_TRUE(ReadFile(m_temp / "ours.bin") == c.newBytes);

        WriteFile(m_temp / "theirs.bin", c.oldBytes);
        const ToolResult theirs = RunTool({Python(), PatchScript(), (m_temp / "theirs.bin").string(),
                                           (m_temp / "stored" / ToFsPath(made.value.patchInfoEntry)).string(),
                                           (m_temp / "stored").string()});
        ASSERT_EQ(theirs.exitCode, 0) << theirs.output;
        EXPECT_EQ(theirs.output, PatchTypeName(c.type).utf8_string() + " " + c.order + "\n");
        EXPECT_TRUE(ReadFile(m_temp / "theirs.bin") == c.newBytes);
    }
}

// Any name Linux allows is patched: its stored paths escape what they cannot hold, its
// entries keep the name's bytes, and the patch applies back through both.
TEST_F(BlockPatchTest, NamesWithBackslashesControlBytesAndOtherBytesArePatched)
{
    const struct {
        const char* title;
        std::string name;
        std::string stored;
    } kCases[] = {
        {"backslash", "a\\b.bin", "a%5Cb.bin"},
        {"control byte", "a\x01\t.bin", "a%01%09.bin"},
        {"not UTF-8", "caf\xe9.bin", "caf%E9.bin"},
        {"percent", "100%.bin", "100%25.bin"},
        {"an escape as a name", "%5C.bin", "%255C.bin"},
    };
    const std::string oldBytes = RandomBytes(3 * kPatchBlockSize + 100, 41);
    std::string newBytes = oldBytes;
    newBytes[kPatchBlockSize + 5] ^= 1;
    newBytes += "tail";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(m_temp / "staging" / ".patchdata");
        const std::string relative = "docs/" + c.name;
        WriteFile(m_temp / "old" / relative, oldBytes);
        WriteFile(m_temp / "new" / relative, newBytes);
        const auto made = m_writer.CreatePatch(FromFsPath(m_temp / "old" / relative), FromFsPath(m_temp / "new" / relative),
                                               FromFsBytes(relative));
        ASSERT_TRUE(made.Ok()) << made.status.detail;
        EXPECT_EQ(made.value.patchInfoStoredPath.utf8_string(), ".patchdata\\docs\\" + c.stored + ".hbpinf");
        EXPECT_EQ(ToFsBytes(made.value.patchInfoEntry), ".patchdata/" + relative + ".hbpinf");
        WriteFile(m_temp / "ours.bin", oldBytes);
        const PatchStatus applied = Apply(m_temp / "ours.bin", made.value);
        ASSERT_TRUE(applied.Ok()) << PatchErrorName(applied.code) << " " << applied.detail;
        EXPECT_TRUE(ReadFile(m_temp / "ours.bin") == newBytes);
    }
}

TEST_F(BlockPatchTest, BlocksAndDataFilesAreLaidOutAsStored)
{
    const std::string oldBytes = RandomBytes(3000000, 11);
    const std::string newBytes = Overwritten(oldBytes, 1500000, "?");
    const auto edited = Make(oldBytes, newBytes);
    ASSERT_TRUE(edited.Ok());
    auto info = PatchInfo::Load(edited.value.patchInfoFile);
    ASSERT_TRUE(info.Ok());
    EXPECT_EQ(info.value.blocks, (std::vector<PatchBlock>{{1048576, 1048576}}));
    ASSERT_TRUE(info.value.dataPath.has_value());
    // rel followed directly by 10 letters, under ".patchdata".
    const wxString data = *info.value.dataPath;
    EXPECT_TRUE(data.StartsWith(".patchdata\\docs\\file.bin")) << data;
    EXPECT_EQ(data.length(), wxString(".patchdata\\docs\\file.bin").length() + 10);
    EXPECT_EQ(edited.value.dataEntry, FromStoredPath(data));
    EXPECT_EQ(ReadFile(ToFsPath(edited.value.dataFile)), newBytes.substr(1048576, 1048576));

    const auto last = Make(oldBytes, Overwritten(oldBytes, 2999999, "?"));
    ASSERT_TRUE(last.Ok());
    info = PatchInfo::Load(last.value.patchInfoFile);
    EXPECT_EQ(info.value.blocks, (std::vector<PatchBlock>{{2097152, 902848}}));

    // 1,000 bytes grown to 2,000,000 with the first byte changed.
    std::string small = RandomBytes(1000, 12);
    std::string grown = RandomBytes(2000000, 13);
    grown.replace(0, 1000, small);
    grown[0] = static_cast<char>(small[0] ^ 0x55);
    const auto grew = Make(small, grown);
    ASSERT_TRUE(grew.Ok());
    EXPECT_EQ(grew.value.type, PatchType::IncreaseNotEqual);
    info = PatchInfo::Load(grew.value.patchInfoFile);
    EXPECT_EQ(info.value.blocks, (std::vector<PatchBlock>{{0, 1048576}, {1048576, 951424}}));
    EXPECT_EQ(info.value.finalSize, 2000000u);

    // Appended bytes go to a file named rel + 18 letters.
    const auto appended = Make(small, small + "more");
    ASSERT_TRUE(appended.Ok());
    const wxString tail = appended.value.dataEntry;
    EXPECT_TRUE(tail.StartsWith(".patchdata/docs/file.bin")) << tail;
    EXPECT_EQ(tail.length(), wxString(".patchdata/docs/file.bin").length() + 18) << tail;
    EXPECT_EQ(ReadFile(ToFsPath(appended.value.dataFile)), "more");
}

TEST_F(BlockPatchTest, FailuresLeaveNothingInTheStagingFolder)
{
    WriteFile(m_temp / "present.bin", "abc");
    WriteFile(m_temp / "empty1", "");
    WriteFile(m_temp / "empty2", "");
    fs::create_directories(m_temp / "folder");
    const wxString present = FromFsPath(m_temp / "present.bin");
    struct Case {
        const char* name;
        wxString oldFile, newFile, relative;
        PatchError code;
    };
    const Case cases[] = {
        {"old missing", FromFsPath(m_temp / "none"), present, "a.bin", PatchError::OldFileUnreadable},
        {"new missing", present, FromFsPath(m_temp / "none"), "a.bin", PatchError::NewFileUnreadable},
        {"new is a folder", present, FromFsPath(m_temp / "folder"), "a.bin", PatchError::NewFileUnreadable},
        {"both empty", FromFsPath(m_temp / "empty1"), FromFsPath(m_temp / "empty2"), "a.bin",
         PatchError::NothingToPatch},
        {"climbing name", present, present, "../a.bin", PatchError::UnsafePath},
        {"absolute name", present, present, "/a.bin", PatchError::UnsafePath},
        {"folder-like name", present, present, "a/", PatchError::UnsafePath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = m_writer.CreatePatch(c.oldFile, c.newFile, c.relative);
        EXPECT_EQ(made.status.code, c.code) << made.status.detail;
        EXPECT_TRUE(!fs::exists(m_temp / "staging" / ".patchdata") ||
                    fs::is_empty(m_temp / "staging" / ".patchdata"));
    }

    // The information file cannot be written: the data file already made is removed.
    // A writer names its first patch's files "1...".
    BlockPatchWriter fresh(Staging());
    fs::create_directories(m_temp / "staging" / ".patchdata" / "1.hbpinf");
    WriteFile(m_temp / "old" / "docs" / "file.bin", "old contents");
    WriteFile(m_temp / "new" / "docs" / "file.bin", "new contents");
    const auto made = fresh.CreatePatch(FromFsPath(m_temp / "old" / "docs" / "file.bin"),
                                        FromFsPath(m_temp / "new" / "docs" / "file.bin"), "docs/file.bin");
    EXPECT_EQ(made.status.code, PatchError::StagingWriteFailed);
    EXPECT_EQ(ReadTree(m_temp / "staging"), (TestTree{{".patchdata/1.hbpinf/", ""}}));
}

}  // namespace
