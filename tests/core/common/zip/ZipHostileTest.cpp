#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "tests/core/common/zip/ZipTestTools.h"

namespace {

// Builds an archive from "name<TAB>method<TAB>hex data" lines of the file argv[2], with
// names stored exactly as given (python's ZipInfo keeps "..", leading '/' and '\').
// A method "fat-..." marks the entry as made on MS-DOS/Windows, else it is made on Unix.
const char* kPythonHostileWriter = R"(
import sys, zipfile
methods = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED, 'bzip2': zipfile.ZIP_BZIP2}
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for line in open(sys.argv[2], encoding='utf-8').read().split('\n'):
        if not line:
            continue
        name, method, data = line.split('\t')
        info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
        info.create_system = 3
        if method.startswith('fat-'):
            info.create_system = 0
            method = method[4:]
        if method == 'symlink':
            info.create_system = 3
            info.external_attr = 0o120777 << 16
            method = 'stored'
        info.compress_type = methods[method]
        z.writestr(info, bytes.fromhex(data))
)";

struct Item {
    std::string name;
    std::string data;
    std::string method = "deflated";
};

struct HostileCase {
    const char* title;
    std::vector<Item> items;
    ZipErrorCode code;
    TestTree inside;                  // what the target holds afterwards
    std::vector<std::string> failed;  // entry names reported as failed
};

class ZipHostileTest : public ::testing::Test {
protected:
    fs::path Base() const { return m_temp / "base"; }
    fs::path Target() const { return Base() / "target"; }
    fs::path Outside() const { return Base() / "outside.txt"; }

    fs::path Build(const std::vector<Item>& items)
    {
        const fs::path archive = m_temp / ("hostile-" + std::to_string(m_count++) + ".zip");
        std::string spec;
        for (const auto& item : items) {
            std::string hex;
            for (unsigned char c : item.data) {
                const char* digits = "0123456789abcdef";
                hex += digits[c >> 4];
                hex += digits[c & 15];
            }
            spec += item.name + "\t" + item.method + "\t" + hex + "\n";
        }
        const fs::path specFile = m_temp / "spec.txt";
        WriteFile(specFile, spec);
        const ToolResult made = RunPython(kPythonHostileWriter, {archive.string(), specFile.string()});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return archive;
    }

    // Extracts into a fresh target and checks the outcome and that nothing leaked.
    void Check(const fs::path& archive, ZipErrorCode code, const TestTree& inside,
               const std::vector<std::string>& failed)
    {
        fs::remove_all(Base());
        fs::create_directories(Base());
        ZipReader reader;
        const ZipStatus opened = reader.Open(FromFsPath(archive));
        ASSERT_TRUE(opened.Ok()) << CodeName(opened) << " " << opened.detail;
        const ZipExtractResult result = reader.ExtractAll(FromFsPath(Target()));
        EXPECT_EQ(CodeName(result.status), ZipErrorName(code)) << result.status.detail;
        if (code != ZipErrorCode::None) {
            EXPECT_FALSE(result.status.message.empty());
        }
        std::vector<std::string> names;
        for (const auto& failure : result.failures) {
            names.push_back(failure.name.utf8_string());
            EXPECT_FALSE(failure.status.Ok());
        }
        EXPECT_EQ(names, failed);
        EXPECT_EQ(result.succeeded + result.failures.size(), reader.Entries().size());
        ExpectTree(Target(), inside);  // no temporary files left either
        EXPECT_EQ(PathsOutside(Base(), Target()), std::vector<std::string>());

        // Testing finds the same failures without writing anything.
        const ZipExtractResult tested = reader.TestAll();
        EXPECT_EQ(tested.status.code, result.status.code);
    }

    TempDir m_temp;
    int m_count = 0;
};

TEST_F(ZipHostileTest, HostileNamesRestoreNothingOutsideTheTarget)
{
    const std::string absolute = Outside().string();
    const HostileCase kCases[] = {
        {"climb", {{"ok.txt", "ok"}, {"../outside.txt", "evil"}}, ZipErrorCode::UnsafeName, {{"ok.txt", "ok"}},
         {"../outside.txt"}},
        {"absolute path", {{absolute, "evil"}, {"ok.txt", "ok"}}, ZipErrorCode::UnsafeName, {{"ok.txt", "ok"}},
         {absolute}},
        {"climb after a descent", {{"a/../../outside.txt", "evil"}}, ZipErrorCode::UnsafeName, {}, {"a/../../outside.txt"}},
        {"deep climb", {{"a/b/../../../../outside.txt", "evil"}}, ZipErrorCode::UnsafeName, {},
         {"a/b/../../../../outside.txt"}},
        {"drive letter", {{"C:\\outside.txt", "evil", "fat-deflated"}, {"C:outside.txt", "evil"}, {"D:\\x.txt", "evil"}},
         ZipErrorCode::UnsafeName, {}, {"C:\\outside.txt", "C:outside.txt", "D:\\x.txt"}},
        {"backslash climb",
         {{"..\\outside.txt", "evil", "fat-deflated"}, {"a\\..\\..\\outside.txt", "evil", "fat-deflated"}},
         ZipErrorCode::UnsafeName, {}, {"..\\outside.txt", "a\\..\\..\\outside.txt"}},
        {"dot and empty components", {{"./a.txt", "x"}, {"a//b.txt", "x"}, {"ok.txt", "ok"}}, ZipErrorCode::UnsafeName,
         {{"ok.txt", "ok"}}, {"./a.txt", "a//b.txt"}},
        {"backslashes are separators", {{"dir\\file.txt", "ok", "fat-deflated"}}, ZipErrorCode::None,
         {{"dir/file.txt", "ok"}}, {}},
        // A Linux name may hold a backslash: from Unix it is part of the name, wherever it stands.
        {"backslashes from Unix are characters",
         {{"dir\\file.txt", "a"}, {"..\\outside.txt", "b"}, {"a\\..\\..\\c", "c"}, {"d/e\\", "e"}},
         ZipErrorCode::None,
         {{"dir\\file.txt", "a"}, {"..\\outside.txt", "b"}, {"a\\..\\..\\c", "c"}, {"d/e\\", "e"}}, {}},
        {"duplicate names keep the first", {{"d.txt", "first"}, {"e.txt", "e"}, {"d.txt", "second"}},
         ZipErrorCode::DuplicateName, {{"d.txt", "first"}, {"e.txt", "e"}}, {"d.txt"}},
        {"same path through a backslash", {{"s/t.txt", "first"}, {"s\\t.txt", "second", "fat-deflated"}},
         ZipErrorCode::DuplicateName, {{"s/t.txt", "first"}}, {"s\\t.txt"}},
        {"file in the way of a folder", {{"x", "file"}, {"x/y.txt", "y"}}, ZipErrorCode::DuplicateName, {{"x", "file"}},
         {"x/y.txt"}},
        {"folder in the way of a file", {{"x/y.txt", "y"}, {"x", "file"}}, ZipErrorCode::DuplicateName,
         {{"x/y.txt", "y"}}, {"x"}},
        {"unsupported method", {{"ok.txt", "ok"}, {"b.bz2", "bzip2 data", "bzip2"}}, ZipErrorCode::UnsupportedMethod,
         {{"ok.txt", "ok"}}, {"b.bz2"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.title);
        Check(Build(c.items), c.code, c.inside, c.failed);
    }
}

TEST_F(ZipHostileTest, ALinkEntryComesBackAsALinkAndNothingIsWrittenThroughIt)
{
    const fs::path archive = Build({{"lnk", "../outside.txt", "symlink"}, {"lnk/x.txt", "x"}});
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(Target()));
    EXPECT_EQ(result.status.code, ZipErrorCode::DuplicateName);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].name, "lnk/x.txt");
    EXPECT_EQ(fs::read_symlink(Target() / "lnk").string(), "../outside.txt");
    EXPECT_FALSE(fs::exists(Outside()));
}

TEST_F(ZipHostileTest, LinksAlreadyInTheTargetAreNotFollowed)
{
    const fs::path archive = Build({{"linkdir/pwned.txt", "evil"}, {"ok.txt", "ok"}});
    fs::remove_all(Base());
    fs::create_directories(Target());
    fs::create_directories(Base() / "elsewhere");
    fs::create_directory_symlink(Base() / "elsewhere", Target() / "linkdir");

    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(Target()));
    EXPECT_EQ(result.status.code, ZipErrorCode::WriteFailed);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].name, "linkdir/pwned.txt");
    EXPECT_TRUE(fs::is_empty(Base() / "elsewhere"));
    EXPECT_EQ(ReadFile(Target() / "ok.txt"), "ok");
}

TEST_F(ZipHostileTest, EncryptedEntriesAreRefused)
{
    WriteFile(m_temp / "plain/secret.txt", "secret");
    const fs::path archive = m_temp / "encrypted.zip";
    const ToolResult made = RunTool({"sh", "-c", "cd \"$1\" && zip -q -P password \"$2\" secret.txt", "sh",
                                     (m_temp / "plain").string(), archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    ASSERT_EQ(reader.Entries().size(), 1u);
    EXPECT_TRUE(reader.Entries()[0].IsEncrypted());
    Check(archive, ZipErrorCode::EncryptedEntry, {}, {"secret.txt"});
}

// Offsets of the parts of a three-entry archive, found by python independently of our reader.
struct Layout {
    std::map<std::string, uint64_t> at;
};

Layout LayoutOf(const fs::path& archive)
{
    const ToolResult result = RunPython(R"(
import sys, struct, zipfile
data = open(sys.argv[1], 'rb').read()
eocd = data.rfind(b'PK\x05\x06')
cd = struct.unpack('<I', data[eocd + 16:eocd + 20])[0]
print('eocd', eocd)
print('cd', cd)
with zipfile.ZipFile(sys.argv[1]) as z:
    pos = cd
    for i in z.infolist():
        key = i.filename[0]
        n, m = struct.unpack('<HH', data[i.header_offset + 26:i.header_offset + 30])
        print('local_' + key, i.header_offset)
        print('data_' + key, i.header_offset + 30 + n + m)
        print('size_' + key, i.compress_size)
        print('cd_' + key, pos)
        n, m, k = struct.unpack('<HHH', data[pos + 28:pos + 34])
        pos += 46 + n + m + k
)",
                                        {archive.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Layout layout;
    std::istringstream lines(result.output);
    std::string key;
    uint64_t value = 0;
    while (lines >> key >> value)
        layout.at[key] = value;
    return layout;
}

// Reads every entry by itself, last first, through one scratch: an entry named in `failed`
// fails with `code`, every other one delivers exactly its bytes.
void ExpectReadOneAtATime(const fs::path& archive, const TestTree& good, const std::vector<std::string>& failed,
                          ZipErrorCode code)
{
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
    const ZipEntries entries = reader.Entries();
    for (std::size_t i = entries.size(); i-- > 0;) {
        const std::string name = entries[i].name.utf8_string();
        SCOPED_TRACE("entry " + name);
        std::string data;
        const ZipStatus read = reader.ReadEntry(i, *scratch, [&data](const unsigned char* bytes, std::size_t size) {
            data.append(reinterpret_cast<const char*>(bytes), size);
            return true;
        }, ZipStatus::Success());
        if (std::find(failed.begin(), failed.end(), name) != failed.end()) {
            EXPECT_EQ(CodeName(read), ZipErrorName(code)) << read.detail;
            continue;
        }
        ASSERT_TRUE(read.Ok()) << read.detail;
        ASSERT_EQ(good.count(name), 1u);
        EXPECT_EQ(data, good.at(name));
    }
}

// Entries whose headers carry extra fields of any length read back whole, one at a time in
// any order, stored or deflated, small or larger than a read, the last one ending where the
// central directory starts.
TEST_F(ZipHostileTest, EntriesWithExtraFieldsOfAnyLengthReadBackOneAtATime)
{
    const fs::path archive = m_temp / "extra.zip";
    const ToolResult made = RunPython(R"(
import sys, struct, zipfile, random
r = random.Random(7)
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i, extra in enumerate([0, 9, 60, 64, 65, 300, 5000, 0]):
        for method in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED):
            info = zipfile.ZipInfo(f'e{i}-{method}.bin', (2024, 1, 1, 0, 0, 0))
            info.compress_type = method
            if extra:
                info.extra = struct.pack('<HH', 0xcafe, extra - 4) + bytes(extra - 4)
            data = bytearray(r.randbytes([0, 1, 100, 4000, 70000, 1048400, 1100000, 100][i]))
            data[::3] = b'A' * len(data[::3])
            z.writestr(info, bytes(data))
)",
                                      {archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const ToolResult listed = RunPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        print(info.filename, z.read(info).hex() or '-')
)",
                                        {archive.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    TestTree expected;
    std::istringstream lines(listed.output);
    std::string name;
    std::string hex;
    while (lines >> name >> hex) {
        std::string bytes;
        for (std::size_t k = 0; hex != "-" && k + 1 < hex.size(); k += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
        expected[name] = bytes;
    }
    ASSERT_EQ(expected.size(), 16u);
    ExpectReadOneAtATime(archive, expected, {}, ZipErrorCode::None);
}

TEST_F(ZipHostileTest, DamagedArchivesFailWithTheirOwnCodes)
{
    const std::string alpha(1000, 'a');
    const std::string bravo = RandomBytes(1000, 5);
    std::string charlie;
    for (int i = 0; i < 5000; ++i)
        charlie += "line " + std::to_string(i) + " of charlie\n";
    const fs::path good = Build({{"a.txt", alpha, "stored"}, {"b.txt", bravo, "stored"}, {"c.txt", charlie}});
    const Layout layout = LayoutOf(good);
    const std::string original = ReadFile(good);
    ASSERT_EQ(layout.at.size(), 14u);
    const TestTree all = {{"a.txt", alpha}, {"b.txt", bravo}, {"c.txt", charlie}};

    struct Damage {
        const char* title;
        std::function<void(std::string&)> change;
        ZipErrorCode openCode;     // None: opens, then extraction fails as below
        ZipErrorCode extractCode;
        std::vector<std::string> failed;
    };
    const auto at = [&](const std::string& key) { return static_cast<std::size_t>(layout.at.at(key)); };
    const auto flip = [](std::string& bytes, std::size_t offset, unsigned char mask) {
        bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
    };
    const Damage kDamages[] = {
        {"cut in half", [&](std::string& b) { b.resize(b.size() / 2); }, ZipErrorCode::Truncated, {}, {}},
        {"last bytes missing", [&](std::string& b) { b.resize(b.size() - 10); }, ZipErrorCode::Truncated, {}, {}},
        {"not a zip file", [&](std::string& b) { b = RandomBytes(5000, 1); }, ZipErrorCode::NotZip, {}, {}},
        {"empty file", [&](std::string& b) { b.clear(); }, ZipErrorCode::NotZip, {}, {}},
        {"stored data flipped", [&](std::string& b) { flip(b, at("data_b") + 500, 0x01); }, ZipErrorCode::None,
         ZipErrorCode::CrcMismatch, {"b.txt"}},
        {"stored data cut short by a bigger local header", [&](std::string& b) { flip(b, at("local_c") + 28, 0x10); },
         ZipErrorCode::None, ZipErrorCode::BadOffset, {"c.txt"}},
        {"central signature flipped", [&](std::string& b) { flip(b, at("cd_b"), 0x01); },
         ZipErrorCode::BadCentralDirectory, {}, {}},
        {"central offset points into data", [&](std::string& b) { flip(b, at("cd_b") + 42, 0x01); }, ZipErrorCode::None,
         ZipErrorCode::BadOffset, {"b.txt"}},
        {"central offset past the data", [&](std::string& b) { flip(b, at("cd_b") + 45, 0x40); }, ZipErrorCode::None,
         ZipErrorCode::BadOffset, {"b.txt"}},
        {"central name flipped", [&](std::string& b) { flip(b, at("cd_b") + 46, 0x20); }, ZipErrorCode::None,
         ZipErrorCode::BadLocalHeader, {"B.txt"}},
        {"central CRC flipped", [&](std::string& b) { flip(b, at("cd_a") + 16, 0x01); }, ZipErrorCode::None,
         ZipErrorCode::CrcMismatch, {"a.txt"}},
        {"central size grown", [&](std::string& b) { flip(b, at("cd_a") + 24, 0x01); }, ZipErrorCode::None,
         ZipErrorCode::DataError, {"a.txt"}},
        {"local signature flipped", [&](std::string& b) { flip(b, at("local_c"), 0x01); }, ZipErrorCode::None,
         ZipErrorCode::BadOffset, {"c.txt"}},
        {"end record count changed", [&](std::string& b) { flip(b, at("eocd") + 10, 0x04); },
         ZipErrorCode::BadCentralDirectory, {}, {}},
        {"end record offset past the end", [&](std::string& b) { flip(b, at("eocd") + 19, 0x70); },
         ZipErrorCode::BadCentralDirectory, {}, {}},
    };
    for (const auto& d : kDamages) {
        SCOPED_TRACE(d.title);
        std::string bytes = original;
        d.change(bytes);
        const fs::path archive = m_temp / "damaged.zip";
        WriteFile(archive, bytes);
        if (d.openCode != ZipErrorCode::None) {
            ZipReader reader;
            const ZipStatus opened = reader.Open(FromFsPath(archive));
            EXPECT_EQ(CodeName(opened), ZipErrorName(d.openCode)) << opened.detail;
            EXPECT_FALSE(opened.message.empty());
            EXPECT_TRUE(reader.Entries().empty());
            continue;
        }
        TestTree inside = all;
        for (const auto& name : d.failed)
            inside.erase(name == "B.txt" ? "b.txt" : name);
        Check(archive, d.extractCode, inside, d.failed);
        ExpectReadOneAtATime(archive, inside, d.failed, d.extractCode);
    }

    // A damaged entry never replaces a file chosen by the caller.
    {
        std::string damaged = original;
        flip(damaged, at("data_b") + 10, 0x01);
        WriteFile(m_temp / "damaged.zip", damaged);
        WriteFile(m_temp / "chosen.txt", "previous content");
        ZipReader reader;
        ASSERT_TRUE(reader.Open(FromFsPath(m_temp / "damaged.zip")).Ok());
        EXPECT_EQ(reader.ExtractEntryToFile(1, FromFsPath(m_temp / "chosen.txt")).code, ZipErrorCode::CrcMismatch);
        EXPECT_EQ(ReadFile(m_temp / "chosen.txt"), "previous content");
        for (const auto& item : fs::directory_iterator(m_temp.Path()))
            EXPECT_EQ(item.path().filename().string().rfind(".hbzip-", 0), std::string::npos) << item.path();
    }

    // A flipped bit inside deflated data is caught either by inflate or by the CRC.
    std::string bytes = original;
    flip(bytes, at("data_c") + at("size_c") / 2, 0x08);
    const fs::path archive = m_temp / "deflate-damaged.zip";
    WriteFile(archive, bytes);
    ZipReader reader;
    ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
    const ZipStatus tested = reader.TestEntry(2);
    EXPECT_TRUE(tested.code == ZipErrorCode::DataError || tested.code == ZipErrorCode::CrcMismatch) << CodeName(tested);
    fs::remove_all(Base());
    const ZipExtractResult result = reader.ExtractAll(FromFsPath(Target()));
    EXPECT_EQ(result.status.code, tested.code);
    ExpectTree(Target(), {{"a.txt", alpha}, {"b.txt", bravo}});
}

// A deflated entry whose directory record lies about its sizes fails, whether it is
// unpacked whole in memory or streamed, and never delivers more than its declared size.
TEST_F(ZipHostileTest, DeflatedEntriesWithWrongSizesFail)
{
    std::string small;
    for (int i = 0; i < 5000; ++i)
        small += "line " + std::to_string(i) + " of alpha\n";
    std::string large;  // beyond one read: streamed
    for (int i = 0; large.size() < (3u << 20); ++i)
        large += "row " + std::to_string(i * 7919 % 1000003) + " of alpha " + RandomBytes(8, i).substr(0, 3) + "\n";
    for (const std::string* content : {&small, &large}) {
        SCOPED_TRACE(content == &small ? "small entry" : "large entry");
        const fs::path good = Build({{"a.txt", *content}, {"b.txt", "bravo", "stored"}});
        const Layout layout = LayoutOf(good);
        const std::string original = ReadFile(good);
        const std::size_t record = static_cast<std::size_t>(layout.at.at("cd_a"));
        struct Lie {
            const char* title;
            std::size_t field;  // in the central record
            int64_t change;
            std::vector<ZipErrorCode> codes;
        };
        const Lie kLies[] = {
            {"size one short", 24, -1, {ZipErrorCode::DataError}},
            {"size one long", 24, +1, {ZipErrorCode::DataError}},
            {"size halved", 24, -static_cast<int64_t>(content->size() / 2), {ZipErrorCode::DataError}},
            {"packed size one long", 20, +1, {ZipErrorCode::DataError}},
            // Cut data either breaks the stream or yields other bytes.
            {"packed size one short", 20, -1, {ZipErrorCode::DataError, ZipErrorCode::CrcMismatch}},
            {"packed size halved", 20, -static_cast<int64_t>(layout.at.at("size_a") / 2),
             {ZipErrorCode::DataError, ZipErrorCode::CrcMismatch}},
        };
        for (const auto& lie : kLies) {
            SCOPED_TRACE(lie.title);
            std::string bytes = original;
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + record + lie.field, 4);
            value = static_cast<uint32_t>(static_cast<int64_t>(value) + lie.change);
            std::memcpy(bytes.data() + record + lie.field, &value, 4);
            const fs::path archive = m_temp / "lying.zip";
            WriteFile(archive, bytes);
            ZipReader reader;
            ASSERT_TRUE(reader.Open(FromFsPath(archive)).Ok());
            const uint64_t declared = reader.GetEntry(0).size;
            const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
            uint64_t delivered = 0;
            const ZipStatus read = reader.ReadEntry(0, *scratch, [&delivered](const unsigned char*, std::size_t size) {
                delivered += size;
                return true;
            }, ZipStatus::Success());
            EXPECT_NE(std::find(lie.codes.begin(), lie.codes.end(), read.code), lie.codes.end()) << CodeName(read);
            EXPECT_LE(delivered, declared);
            Check(archive, read.code, {{"b.txt", "bravo"}}, {"a.txt"});
        }
    }
}

}  // namespace
