#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/backup/patch/PatchApplier.h"
#include "core/common/Utf8.h"
#include "tests/core/backup/patch/PatchTestSupport.h"

namespace {

std::string Info(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PatchInfo>" + body + "</PatchInfo>\n";
}

std::string Blocks(const std::string& blocks, const std::string& type, const std::string& data = ".patchdata\\d")
{
    return blocks + "<BinaryPatchData option=\"" + data + "\"/><PatchType option=\"" + type + "\"/>";
}

class PatchApplierTest : public ::testing::Test {
protected:
    PatchApplierTest()
    {
        WriteFile(Target(), m_original);
        WriteFile(m_temp / "outside.txt", "outside");
        fs::create_directories(m_temp / "work" / ".patchdata");
    }

    fs::path Target() const { return m_temp / "root" / "target.bin"; }

    void Prepare(const std::string& info, const std::string& data)
    {
        WriteFile(m_temp / "work" / ".patchdata" / "f.hbpinf", info);
        WriteFile(m_temp / "work" / ".patchdata" / "d", data);
    }

    PatchStatus Apply(const std::string& info, const std::string& data, const fs::path& target)
    {
        Prepare(info, data);
        return Run(target);
    }

    // The data is read from its file, or streamed as from an archive entry: the data file's
    // bytes (when the information names it) passed on in uneven pieces.
    enum class Data { File, Stream };

    PatchStatus Run(const fs::path& target, Data way = Data::File)
    {
        const fs::path info = m_temp / "work" / ".patchdata" / "f.hbpinf";
        PatchApplier applier(FromFsPath(target), FromFsPath(info), FromFsPath(m_temp / "work") + "/");
        if (way == Data::File)
            return applier.ApplyPatch();
        PatchResult<PatchInfo> loaded = PatchInfo::FromBytes(ReadFile(info), "f.hbpinf");
        if (!loaded.Ok())
            return loaded.status;
        const std::string bytes = ReadFile(m_temp / "work" / ".patchdata" / "d");
        PatchDataStream data;
        if (loaded.value.dataPath == wxString(".patchdata\\d"))
            data = Stream(bytes, bytes.size());
        return applier.ApplyPatch(std::move(loaded.value), data);
    }

    // `bytes` in pieces of 7,000, said to be `size` long; with `failAfter`, the read fails
    // once that many bytes have been passed on.
    static PatchDataStream Stream(std::string bytes, std::uint64_t size,
                                  std::optional<std::size_t> failAfter = std::nullopt)
    {
        PatchDataStream data;
        data.size = size;
        data.read = [bytes = std::move(bytes), failAfter](const PatchDataStream::Sink& sink) {
            for (std::size_t at = 0; at < bytes.size(); at += 7000) {
                if (failAfter && at >= *failAfter)
                    return PatchStatus::Failure(PatchError::SourceMissing, "damaged entry");
                if (!sink(bytes.data() + at, std::min<std::size_t>(7000, bytes.size() - at)))
                    return PatchStatus::Failure(PatchError::IoError, "stopped");
            }
            return PatchStatus{};
        };
        return data;
    }

    TempDir m_temp;
    const std::string m_original = RandomBytes(2 * kMiB + 100, 21);  // 2,097,252 bytes
};

TEST_F(PatchApplierTest, DamagedAndHostilePatchesFailWithTheirOwnCodeAndWriteNothing)
{
    const std::string outside = (m_temp / "outside.txt").string();
    struct Case {
        const char* name;
        std::string info;
        std::string data;
        PatchError code;
    };
    const Case cases[] = {
        {"not XML", "garbage <", "", PatchError::InfoUnreadable},
        {"another root", Info("").replace(Info("").find("PatchInfo"), 9, "Other"), "", PatchError::InfoUnreadable},
        {"unknown type", Info("<PatchType option=\"Sideways\"/>"), "", PatchError::UnknownPatchType},
        {"no type", Info("<FinalFileSize option=\"1\"/>"), "", PatchError::UnknownPatchType},
        {"climbing data path", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant", "..\\outside.txt")),
         "abcd", PatchError::UnsafePath},
        {"nested climb", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant", ".patchdata\\..\\..\\outside.txt")),
         "abcd", PatchError::UnsafePath},
        {"absolute data path", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant", outside)), "abcd",
         PatchError::UnsafePath},
        {"leading backslash", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant", "\\outside.txt")), "abcd",
         PatchError::UnsafePath},
        {"empty data path", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant", "")), "abcd",
         PatchError::UnsafePath},
        {"pos + size beyond the final size",
         Info(Blocks("<PatchData pos=\"2999999\" size=\"2\"/>", "IncreaseNotEqual") +
              "<FinalFileSize option=\"3000000\"/>"),
         "ab", PatchError::BlockOutOfRange},
        {"constant block beyond the target", Info(Blocks("<PatchData pos=\"2097250\" size=\"4\"/>", "Constant")),
         "abcd", PatchError::BlockOutOfRange},
        {"pos + size overflows", Info(Blocks("<PatchData pos=\"18446744073709551615\" size=\"1\"/>", "Constant")),
         "a", PatchError::BlockOutOfRange},
        {"overlapping blocks",
         Info(Blocks("<PatchData pos=\"0\" size=\"4\"/><PatchData pos=\"2\" size=\"4\"/>", "Constant")), "abcdefgh",
         PatchError::BlockOutOfRange},
        {"negative pos", Info(Blocks("<PatchData pos=\"-1\" size=\"4\"/>", "Constant")), "abcd",
         PatchError::BadNumber},
        {"number too big for 64 bits", Info(Blocks("<PatchData pos=\"0\" size=\"99999999999999999999\"/>", "Constant")),
         "abcd", PatchError::BadNumber},
        {"number with a space", Info(Blocks("<PatchData pos=\" 0\" size=\"4\"/>", "Constant")), "abcd",
         PatchError::BadNumber},
        {"final size not a number", Info("<PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"ten\"/>"), "",
         PatchError::BadNumber},
        {"two final sizes",
         Info("<PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"10\"/><FinalFileSize option=\"20\"/>"),
         "", PatchError::MalformedInfo},
        {"final size missing", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "ReductionNotEqual")), "abcd",
         PatchError::MalformedInfo},
        {"blocks without a data file",
         Info("<PatchData pos=\"0\" size=\"4\"/><PatchType option=\"Constant\"/>"), "abcd", PatchError::MalformedInfo},
        {"appended bytes without a data file",
         Info("<PatchType option=\"IncreaseEqual\"/><FinalFileSize option=\"2097256\"/>"), "abcd",
         PatchError::MalformedInfo},
        {"truncated patch data", Info(Blocks("<PatchData pos=\"0\" size=\"8\"/>", "Constant")), "abcd",
         PatchError::ShortData},
        {"patch data too long", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant")), "abcdefgh",
         PatchError::ExcessData},
        {"data file missing", Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant", ".patchdata\\none")),
         "abcd", PatchError::DataMissing},
        {"reduction of a shorter target",
         Info("<PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"3000000\"/>"), "",
         PatchError::WrongTargetSize},
        {"increase of a longer target",
         Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "IncreaseNotEqual") + "<FinalFileSize option=\"100\"/>"),
         "abcd", PatchError::WrongTargetSize},
        {"appended bytes onto a target too long",
         Info("<PatchType option=\"IncreaseEqual\"/><FinalFileSize option=\"2097254\"/>"
              "<BinaryPatchData option=\".patchdata\\d\"/>"),
         "abcd", PatchError::WrongTargetSize},
        {"growth no disk can hold",
         Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "IncreaseNotEqual") +
              "<FinalFileSize option=\"4611686018427387904\"/>"),
         "abcd", PatchError::NoSpace},
        {"a constant patch with another final size",
         Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant") + "<FinalFileSize option=\"5\"/>"), "abcd",
         PatchError::WrongTargetSize},
        {"appended bytes truncated",
         Info("<PatchType option=\"IncreaseEqual\"/><FinalFileSize option=\"2097260\"/>"
              "<BinaryPatchData option=\".patchdata\\d\"/>"),
         "abcd", PatchError::ShortData},
    };
    for (const Data way : {Data::File, Data::Stream}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (way == Data::Stream ? ", streamed" : ""));
            Prepare(c.info, c.data);
            const auto before = Snapshot(m_temp.Path());
            const PatchStatus status = Run(Target(), way);
            EXPECT_EQ(status.code, c.code) << PatchErrorName(status.code) << ": " << status.detail;
            EXPECT_FALSE(status.targetChanged);
            const auto after = Snapshot(m_temp.Path());
            EXPECT_TRUE(after == before);
            EXPECT_TRUE(after.at("root/target.bin") == m_original);
        }
    }
}

// A stream is checked only as it is read (an archive entry's CRC-32 at its end): data that
// proves damaged or of another length on its way fails, and the target is to be discarded.
TEST_F(PatchApplierTest, StreamedDataFoundWrongOnItsWayFailsAndMarksTheTargetChanged)
{
    const std::string info = Info(Blocks("<PatchData pos=\"0\" size=\"10000\"/><PatchData pos=\"20000\" "
                                         "size=\"10000\"/>",
                                         "Constant"));
    const std::string data = RandomBytes(20000, 31);
    struct Case {
        const char* name;
        PatchDataStream stream;
        PatchError code;
    };
    const Case cases[] = {
        {"damaged after its first piece", Stream(data, data.size(), 7000), PatchError::SourceMissing},
        {"ends before its size", Stream(data.substr(0, 15000), data.size()), PatchError::ShortData},
        {"goes on past its size", Stream(data + "more", data.size()), PatchError::ExcessData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Target(), m_original);
        PatchResult<PatchInfo> loaded = PatchInfo::FromBytes(info, "f.hbpinf");
        ASSERT_TRUE(loaded.Ok());
        PatchApplier applier(FromFsPath(Target()), "f.hbpinf", FromFsPath(m_temp / "work") + "/");
        const PatchStatus status = applier.ApplyPatch(std::move(loaded.value), c.stream);
        EXPECT_EQ(status.code, c.code) << PatchErrorName(status.code) << ": " << status.detail;
        EXPECT_TRUE(status.targetChanged);
    }

    // Whole, the same stream patches both blocks.
    WriteFile(Target(), m_original);
    PatchResult<PatchInfo> loaded = PatchInfo::FromBytes(info, "f.hbpinf");
    ASSERT_TRUE(loaded.Ok());
    PatchApplier applier(FromFsPath(Target()), "f.hbpinf", FromFsPath(m_temp / "work") + "/");
    const PatchStatus status = applier.ApplyPatch(std::move(loaded.value), Stream(data, data.size()));
    EXPECT_TRUE(status.Ok()) << status.detail;
    EXPECT_TRUE(ReadFile(Target()) == data.substr(0, 10000) + m_original.substr(10000, 10000) + data.substr(10000) +
                                          m_original.substr(30000));
}

TEST_F(PatchApplierTest, TargetsAndDataFilesReachedThroughLinksAreRefused)
{
    const std::string constant = Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant"));

    const PatchStatus missing = Apply(constant, "abcd", m_temp / "root" / "none.bin");
    EXPECT_EQ(missing.code, PatchError::TargetMissing);
    EXPECT_FALSE(fs::exists(m_temp / "root" / "none.bin"));

    fs::create_symlink(m_temp / "outside.txt", m_temp / "root" / "link.bin");
    EXPECT_EQ(Apply(constant, "abcd", m_temp / "root" / "link.bin").code, PatchError::TargetMissing);
    EXPECT_EQ(ReadFile(m_temp / "outside.txt"), "outside");

    fs::create_directories(m_temp / "elsewhere");
    WriteFile(m_temp / "elsewhere" / "d", "abcd");
    fs::create_directory_symlink(m_temp / "elsewhere", m_temp / "work" / ".patchdata" / "linked");
    EXPECT_EQ(Apply(Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant", ".patchdata\\linked\\d")), "abcd",
                    Target())
                  .code,
              PatchError::UnsafePath);
    EXPECT_TRUE(ReadFile(Target()) == m_original);

    PatchApplier noInfo(FromFsPath(Target()), FromFsPath(m_temp / "work" / "none.hbpinf"),
                        FromFsPath(m_temp / "work") + "/");
    EXPECT_EQ(noInfo.ApplyPatch().code, PatchError::InfoUnreadable);
}

TEST_F(PatchApplierTest, ChecksumsOfTargetAndResultAreChecked)
{
    const std::string info = Info(Blocks("<PatchData pos=\"0\" size=\"4\"/>", "Constant"));
    WriteFile(m_temp / "work" / ".patchdata" / "f.hbpinf", info);
    WriteFile(m_temp / "work" / ".patchdata" / "d", "abcd");
    const auto applier = [&] {
        return PatchApplier(FromFsPath(Target()), FromFsPath(m_temp / "work" / ".patchdata" / "f.hbpinf"),
                            FromFsPath(m_temp / "work") + "/");
    };
    const auto crc = [&](const fs::path& file) {
        const ToolResult r = RunTool({Python(), "-c",
                                      "import sys,zlib;print('%08x'%zlib.crc32(open(sys.argv[1],'rb').read()),end='')",
                                      file.string()});
        return wxString(r.output);
    };
    const std::string expected = "abcd" + m_original.substr(4);

    PatchApplier wrongBase = applier();
    wrongBase.ExpectTargetChecksum("00000000");
    PatchStatus status = wrongBase.ApplyPatch();
    EXPECT_EQ(status.code, PatchError::WrongTargetChecksum);
    EXPECT_FALSE(status.targetChanged);
    EXPECT_TRUE(ReadFile(Target()) == m_original);

    PatchApplier wrongResult = applier();
    wrongResult.ExpectResultChecksum("00000000");
    status = wrongResult.ApplyPatch();
    EXPECT_EQ(status.code, PatchError::WrongTargetChecksum);
    EXPECT_TRUE(status.targetChanged);

    WriteFile(Target(), m_original);
    WriteFile(m_temp / "expected.bin", expected);
    PatchApplier right = applier();
    right.ExpectTargetChecksum(crc(Target()));
    right.ExpectResultChecksum(crc(m_temp / "expected.bin"));
    status = right.ApplyPatch();
    EXPECT_TRUE(status.Ok()) << status.detail;
    EXPECT_TRUE(ReadFile(Target()) == expected);
}

TEST_F(PatchApplierTest, AppliesEachTypeInPlace)
{
    const std::string three = RandomBytes(3000000, 22);
    const std::string mib = RandomBytes(kMiB, 23);
    std::string grown = mib;
    grown.resize(2000000, '\0');
    struct Case {
        const char* name;
        std::string target;
        std::string info;
        std::string data;
        std::string expected;
    };
    const Case cases[] = {
        {"constant block in the middle", three,
         Info(Blocks("<PatchData pos=\"1048576\" size=\"1048576\"/>", "Constant")), mib,
         three.substr(0, kMiB) + mib + three.substr(2 * kMiB)},
        {"second block read where the first ended", three,
         Info(Blocks("<PatchData pos=\"0\" size=\"3\"/><PatchData pos=\"2999998\" size=\"2\"/>", "Constant")),
         "ABCDE", "ABC" + three.substr(3, 2999995) + "DE"},
        {"block larger than the buffer", three, Info(Blocks("<PatchData pos=\"0\" size=\"3000000\"/>", "Constant")),
         RandomBytes(3000000, 24), RandomBytes(3000000, 24)},
        {"reduction to nothing", three,
         Info("<PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"0\"/>"), "", ""},
        {"reduction with blocks", three,
         Info(Blocks("<PatchData pos=\"0\" size=\"2\"/>", "ReductionNotEqual") + "<FinalFileSize option=\"10\"/>"),
         "xy", "xy" + three.substr(2, 8)},
        {"appended bytes", three,
         Info("<PatchType option=\"IncreaseEqual\"/><FinalFileSize option=\"3000004\"/>"
              "<BinaryPatchData option=\".patchdata\\d\"/>"),
         "tail", three + "tail"},
        {"growth zero-fills what no block covers", RandomBytes(1000, 25),
         Info(Blocks("<PatchData pos=\"0\" size=\"1048576\"/>", "IncreaseNotEqual") +
              "<FinalFileSize option=\"2000000\"/>"),
         mib, grown},
        {"unknown type before a known one", three,
         Info("<PatchType option=\"Sideways\"/><PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"5\"/>"),
         "", three.substr(0, 5)},
    };
    for (const Data way : {Data::File, Data::Stream}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (way == Data::Stream ? ", streamed" : ""));
            WriteFile(Target(), c.target);
            Prepare(c.info, c.data);
            const PatchStatus status = Run(Target(), way);
            EXPECT_TRUE(status.Ok()) << PatchErrorName(status.code) << ": " << status.detail;
            EXPECT_TRUE(ReadFile(Target()) == c.expected);
        }
    }
}

}  // namespace
