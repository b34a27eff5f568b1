#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <wx/xml/xml.h>

#include "core/backup/patch/BlockPatchWriter.h"
#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/ChangeListReplay.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/XmlFile.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "tests/core/backup/patch/PatchTestSupport.h"

namespace {

wxString W(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

wxString Folder(const fs::path& path)
{
    return FromFsPath(path) + "/";
}

// Compares with the golden file, or rewrites it when HARBELL_UPDATE_GOLDEN is set.
void ExpectGolden(const fs::path& produced, const std::string& goldenName)
{
    const std::string golden = GoldenFolder() + goldenName;
    if (std::getenv("HARBELL_UPDATE_GOLDEN")) {
        fs::copy_file(produced, golden, fs::copy_options::overwrite_existing);
        return;
    }
    EXPECT_EQ(ReadFile(produced), ReadFile(golden)) << goldenName;
}

// A backup information document: the given File names, then the change list.
bool SaveInfo(const ChangeList& changes, const fs::path& path, const std::vector<std::string>& files = {})
{
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "BackupInfo");
    document.SetRoot(root);
    auto* job = new wxXmlNode(root, wxXML_ELEMENT_NODE, "JobName");
    job->AddAttribute("Title", "Documents");
    for (const auto& name : files) {
        auto* file = new wxXmlNode(wxXML_ELEMENT_NODE, "File");
        file->AddAttribute("name", ToStoredPath(W(name)));
        file->AddAttribute("checksum", "00000000");
        root->AddChild(file);
    }
    changes.AppendTo(root);
    return SaveXmlFile(document, FromFsPath(path));
}

// A replay's checksum lookup over a fixed table of stored names.
std::function<std::optional<wxString>(const wxString&)> ChecksumsOf(std::map<wxString, wxString> checksums)
{
    return [checksums = std::move(checksums)](const wxString& stored) -> std::optional<wxString> {
        const auto found = checksums.find(stored);
        return found == checksums.end() ? std::nullopt : std::optional<wxString>(found->second);
    };
}

std::vector<wxString> Listed(const ChangeGroup<wxString>& group)
{
    return {group.begin(), group.end()};
}

ChangeList ListFromXml(const fs::path& file, const std::string& children)
{
    WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>" + children + "</BackupInfo>\n");
    auto loaded = ChangeList::Load(FromFsPath(file));
    EXPECT_TRUE(loaded.Ok());
    return loaded.value;
}

// What the comparison does, in small: every difference between two trees becomes
// a change-list entry, a staged copy or a block patch in the staging folder.
void StageChanges(const fs::path& previous, const fs::path& current, const fs::path& staging)
{
    fs::remove_all(staging);
    fs::create_directories(staging);
    BlockPatchWriter writer(Folder(staging));
    ChangeList changes;
    const TestTree before = ReadTree(previous);
    const TestTree after = ReadTree(current);
    std::vector<std::string> names;
    for (const auto& [rel, bytes] : after) {
        if (rel.back() == '/') {
            if (!fs::exists(previous / rel))
                changes.AddAddedFolder(W(rel.substr(0, rel.size() - 1)));
            continue;
        }
        names.push_back(rel);
        const auto old = before.find(rel);
        if (old != before.end() && old->second == bytes)
            continue;
        if (old != before.end()) {
            const auto made = writer.CreatePatch(FromFsPath(previous / rel), FromFsPath(current / rel), W(rel));
            if (made.Ok()) {
                PlaceAsStored(made.value, staging);
                changes.AddPatchedFile(W(rel));
                continue;
            }
        }
        WriteFile(staging / ".newfiles" / rel, bytes);
        changes.AddAddedFile(W(rel));
    }
    for (const auto& [rel, bytes] : before) {
        if (rel.back() != '/' && !after.count(rel))
            changes.AddDeletedFile(W(rel));
    }
    for (auto it = fs::recursive_directory_iterator(previous); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), previous);
        if (it->is_directory() && !fs::is_directory(current / rel)) {
            changes.AddDeletedFolder(FromFsPath(rel));
            it.disable_recursion_pending();
        }
    }
    ASSERT_TRUE(SaveInfo(changes, staging / ".harbellinfo", names));
}

std::vector<ReplayIssue> Replay(const fs::path& work, const fs::path& root, ReplayOptions options = {})
{
    auto changes = ChangeList::Load(FromFsPath(work / ".harbellinfo"));
    EXPECT_TRUE(changes.Ok());
    return ChangeListReplay(Folder(work), Folder(root), std::move(options)).Apply(changes.value);
}

std::string Issues(const std::vector<ReplayIssue>& issues)
{
    std::string text;
    for (const auto& issue : issues)
        text += std::string(PatchErrorName(issue.status.code)) + " " + issue.path.utf8_string() + ";";
    return text;
}

class ChangeListTest : public ::testing::Test {
protected:
    TempDir m_temp;
    CountingRandom m_random;
    ScopedInstance<RandomSource> m_useRandom{m_random};
};

TEST_F(ChangeListTest, DocumentLayoutIsPinnedAndReadsBack)
{
    ChangeList changes;
    changes.AddAddedFile("Docs/new.txt");
    changes.AddDeletedFolder("Docs/Gone");
    changes.AddPatchedFile("Docs/report.doc");
    changes.AddAddedFolder("Docs/Empty");
    changes.AddDeletedFile("Docs/old.txt");
    changes.AddAddedFile(W("Ünïcode/ñ & <b> \"q\".txt"));
    const fs::path info = m_temp / ".harbellinfo";
    ASSERT_TRUE(SaveInfo(changes, info, {"Docs/report.doc", "Docs/new.txt"}));
    ExpectGolden(info, "change-list.xml");

    const ToolResult parsed = RunTool(
        {Python(), "-c",
         "import sys, xml.etree.ElementTree as ET\n"
         "for e in ET.parse(sys.argv[1]).getroot():\n"
         "    print(e.tag, *('%s=%s' % kv for kv in e.attrib.items()))\n",
         info.string()});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    EXPECT_EQ(parsed.output,
              "JobName Title=Documents\n"
              "File name=Docs\\report.doc checksum=00000000\n"
              "File name=Docs\\new.txt checksum=00000000\n"
              "FileToBePatched destination=Docs\\report.doc patchdata=.patchdata\\Docs\\report.doc.hbpinf\n"
              "FileForAddition source=.newfiles\\Docs\\new.txt destination=Docs\\new.txt\n"
              "FileForAddition source=.newfiles\\Ünïcode\\ñ & <b> \"q\".txt destination=Ünïcode\\ñ & <b> \"q\".txt\n"
              "FileForDeletion file=Docs\\old.txt\n"
              "FolderForAddition folder=Docs\\Empty\n"
              "FolderForDeletion folder=Docs\\Gone\n");

    const auto loaded = ChangeList::Load(FromFsPath(info));
    ASSERT_TRUE(loaded.Ok());
    const ChangeList& back = loaded.value;
    ASSERT_EQ(back.AddedFiles().size(), 2u);
    EXPECT_EQ(back.AddedFiles()[1].destination, W("Ünïcode\\ñ & <b> \"q\".txt"));
    ASSERT_TRUE(back.FindPatchedFile("Docs\\report.doc"));
    EXPECT_EQ(back.FindPatchedFile("Docs\\report.doc")->patchData, ".patchdata\\Docs\\report.doc.hbpinf");
    EXPECT_FALSE(back.FindPatchedFile("Docs\\new.txt"));
    ASSERT_TRUE(back.FindAddedFile("Docs\\new.txt"));
    EXPECT_EQ(back.FindAddedFile("Docs\\new.txt")->source, ".newfiles\\Docs\\new.txt");
    EXPECT_TRUE(back.IsFileDeleted("Docs\\old.txt"));
    EXPECT_FALSE(back.IsFileDeleted("docs\\old.txt"));  // letter case counts
    EXPECT_EQ(Listed(back.AddedFolders()), std::vector<wxString>{"Docs\\Empty"});
    EXPECT_EQ(Listed(back.DeletedFolders()), std::vector<wxString>{"Docs\\Gone"});

    // No change, no element.
    ASSERT_TRUE(SaveInfo(ChangeList(), info));
    EXPECT_EQ(ReadFile(info), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>\n"
                              "  <JobName Title=\"Documents\"/>\n</BackupInfo>\n");
}

TEST_F(ChangeListTest, EveryPathIsFoundAndGivenBackAsItWasListed)
{
    // A lone surrogate has no UTF-8 form; the other texts do, whatever their letters.
    const wxString odd = wxString("odd ") + wxUniChar(0xD800) + "name";
    const wxString astral = wxString::FromUTF8("astral \xF0\x9F\x98\x80.txt");
    struct Case {
        const char* what;
        wxString path;
        wxString second;  // as read from a document; empty: the usual form
    };
    const Case cases[] = {
        {"plain", "Docs\\a.txt", ""},
        {"no UTF-8 form", "Docs\\" + odd, ""},
        {"beyond the first plane", astral, ""},
        {"escaped bytes", "bytes%FF%FE\\x", ""},
        {"a source of its own", "Docs\\moved.txt", ".newfiles\\Elsewhere\\moved.txt"},
        {"a second path with no UTF-8 form", "Docs\\b.txt", ".newfiles\\" + odd},
    };
    ChangeList changes;
    for (const Case& c : cases) {
        const wxString second = c.second.empty() ? ".newfiles\\" + c.path : c.second;
        const wxString patchData = c.second.empty() ? ".patchdata\\" + c.path + ".hbpinf" : c.second;
        changes.ReadElement("FileForAddition", [&](const char* attribute) {
            return std::string(attribute) == "source" ? second : c.path;
        });
        changes.ReadElement("FileToBePatched", [&](const char* attribute) {
            return std::string(attribute) == "patchdata" ? patchData : c.path;
        });
        changes.ReadElement("FileForDeletion", [&](const char*) { return c.path; });
        changes.ReadElement("FolderForDeletion", [&](const char*) { return c.path; });
    }
    // A path listed again: the first entry counts.
    changes.ReadElement("FileForAddition",
                        [](const char* attribute) { return wxString(std::string(attribute) == "source" ? "later" : "Docs\\a.txt"); });

    ASSERT_EQ(changes.AddedFiles().size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const wxString second = c.second.empty() ? ".newfiles\\" + c.path : c.second;
        const wxString patchData = c.second.empty() ? ".patchdata\\" + c.path + ".hbpinf" : c.second;
        EXPECT_TRUE(changes.AddedFiles()[i].destination == c.path);
        EXPECT_TRUE(changes.AddedFiles()[i].source == second);
        EXPECT_TRUE(changes.PatchedFiles()[i].patchData == patchData);
        EXPECT_TRUE(changes.DeletedFiles()[i] == c.path);
        EXPECT_TRUE(changes.DeletedFolders()[i] == c.path);
        const std::optional<AddedFileEntry> added = changes.FindAddedFile(c.path);
        ASSERT_TRUE(added);
        EXPECT_TRUE(added->source == second);
        ASSERT_TRUE(changes.FindPatchedFile(c.path));
        EXPECT_TRUE(changes.FindPatchedFile(c.path)->patchData == patchData);
        EXPECT_TRUE(changes.IsFileDeleted(c.path));
        EXPECT_TRUE(changes.IsFileAdded(ChangeList::PathKey(c.path)));
        EXPECT_TRUE(changes.IsFolderDeleted(ChangeList::PathKey(c.path)));
        EXPECT_EQ(changes.AddedFiles().HashOf(i), ChangeList::PathKey(c.path).hash);
        // One letter more or less is another path.
        EXPECT_FALSE(changes.FindAddedFile(c.path + "x"));
        EXPECT_FALSE(changes.IsFileDeleted(c.path.Left(c.path.length() - 1)));
    }
    EXPECT_TRUE(changes.FindAddedFile("Docs\\a.txt")->source == ".newfiles\\Docs\\a.txt");
    EXPECT_FALSE(changes.IsFileDeleted(astral.Upper()));
}

TEST_F(ChangeListTest, PatchInformationLayoutIsPinnedForEveryType)
{
    const std::string mib = RandomBytes(kMiB + 10, 31);
    struct Case {
        const char* type;
        std::string oldBytes;
        std::string newBytes;
    };
    const Case cases[] = {
        {"Constant", mib, Overwritten(Overwritten(mib, 5, "#"), kMiB + 2, "#")},
        {"ReductionEqual", mib, mib.substr(0, 100)},
        {"ReductionNotEqual", mib, Overwritten(mib.substr(0, 100), 0, "#")},
        {"IncreaseEqual", mib, mib + "tail"},
        {"IncreaseNotEqual", mib, Overwritten(mib, 0, "#") + "tail"},
    };
    BlockPatchWriter writer(Folder(m_temp / "staging"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WriteFile(m_temp / "old" / c.type, c.oldBytes);
        WriteFile(m_temp / "new" / c.type, c.newBytes);
        const auto made = writer.CreatePatch(FromFsPath(m_temp / "old" / c.type), FromFsPath(m_temp / "new" / c.type),
                                             W(std::string("Docs/") + c.type + ".bin"));
        ASSERT_TRUE(made.Ok()) << made.status.detail;
        ASSERT_EQ(PatchTypeName(made.value.type), c.type);
        ExpectGolden(ToFsPath(made.value.patchInfoFile), std::string(c.type) + ".hbpinf");
        const ToolResult parsed =
            RunTool({Python(), "-c", "import sys, xml.etree.ElementTree as ET; ET.parse(sys.argv[1])",
                     ToFsPath(made.value.patchInfoFile).string()});
        EXPECT_EQ(parsed.exitCode, 0) << parsed.output;
    }
}

TEST_F(ChangeListTest, ReplayTurnsEachParentTreeIntoItsBackupsTreeAlongAChain)
{
    const std::string big = RandomBytes(2 * kMiB + 77, 41);
    const TestTree states[] = {
        {{"report.doc", big},
         {"notes/a.txt", "alpha"},
         {"notes/gone/1.txt", "one"},
         {"notes/gone/2.txt", "two"},
         {"shrinks.bin", RandomBytes(300000, 42)},
         {"grows.bin", "start"},
         {"keep/", ""}},
        {{"report.doc", Overwritten(big, kMiB + 3, "edit")},
         {"notes/a.txt", "alpha, longer now"},
         {"shrinks.bin", RandomBytes(300000, 42).substr(0, 1000)},
         {"grows.bin", "start" + RandomBytes(kMiB, 43)},
         {"new/deep/er/file.txt", "added into a new folder chain"},
         {W("Ünïcode ñ.txt").utf8_string(), "non-ASCII name"},
         {"empty/", ""},
         {"keep/", ""}},
        {{"report.doc", "I" + Overwritten(big, kMiB + 3, "edit")},
         {"notes/a.txt", ""},
         {"grows.bin", "start"},
         {"new/deep/er/file.txt", "changed"},
         {"empty/", ""}},
    };
    WriteTree(m_temp / "restore", states[0]);
    for (size_t step = 1; step < std::size(states); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        fs::remove_all(m_temp / "previous");
        fs::remove_all(m_temp / "current");
        WriteTree(m_temp / "previous", states[step - 1]);
        WriteTree(m_temp / "current", states[step]);
        StageChanges(m_temp / "previous", m_temp / "current", m_temp / "work");
        const auto issues = Replay(m_temp / "work", m_temp / "restore");
        EXPECT_TRUE(issues.empty()) << Issues(issues);
        ExpectTree(m_temp / "restore", states[step]);
    }
}

// An added file comes from the work folder with its holes, byte for byte, over the
// longer file of data that had its name.
TEST_F(ChangeListTest, AddedSparseFilesKeepTheirHoles)
{
    const fs::path work = m_temp / "work";
    const fs::path root = m_temp / "root";
    const fs::path source = work / ".newfiles" / "disk.img";
    fs::create_directories(source.parent_path());
    fs::create_directories(root);
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "data", 4, 8 << 20), 4);
    ASSERT_EQ(::ftruncate(fd, 16 << 20), 0);
    ::close(fd);
    WriteFile(root / "disk.img", std::string(17 << 20, 'x'));
    ChangeList changes;
    changes.AddAddedFile("disk.img");
    ASSERT_TRUE(SaveInfo(changes, work / ".harbellinfo", {"disk.img"}));
    EXPECT_EQ(Issues(Replay(work, root)), "");

    const ToolResult compared = RunTool({"cmp", (root / "disk.img").string(), source.string()});
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
    struct stat from {}, to {};
    ASSERT_EQ(::stat(source.c_str(), &from), 0);
    ASSERT_EQ(::stat((root / "disk.img").c_str(), &to), 0);
    EXPECT_EQ(to.st_mode & 07777, 0640u);
    if (from.st_blocks * 512 >= (1 << 20))
        GTEST_SKIP() << "the file system here leaves no holes: disk use not checked";
    EXPECT_LE(to.st_blocks * 512, from.st_blocks * 512 + 64 * 1024);
}

TEST_F(ChangeListTest, ReplayRunsItsStepsInTheirFixedOrder)
{
    WriteTree(m_temp / "root", {{"old/x.txt", "x"}, {"both.txt", "parent"}, {"over.txt", "parent"}});
    WriteTree(m_temp / "work", {{".newfiles/in/gone/new.txt", "new"},
                                {".newfiles/over.txt", "replaced"},
                                {".patchdata/both.txt.hbpinf",
                                 "<PatchInfo><PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"0\"/>"
                                 "</PatchInfo>"}});
    const ChangeList changes = ListFromXml(
        m_temp / "work" / ".harbellinfo",
        "<FileToBePatched destination=\"both.txt\" patchdata=\".patchdata\\both.txt.hbpinf\"/>"
        "<FileForAddition source=\".newfiles\\in\\gone\\new.txt\" destination=\"in\\gone\\new.txt\"/>"
        "<FileForAddition source=\".newfiles\\over.txt\" destination=\"over.txt\"/>"
        "<FileForAddition source=\".newfiles\\missing.txt\" destination=\"missing.txt\"/>"
        "<FileForDeletion file=\"both.txt\"/>"
        "<FileForDeletion file=\"never-there.txt\"/>"
        "<FolderForAddition folder=\"made\\empty\"/>"
        "<FolderForDeletion folder=\"in\\gone\"/>"
        "<FolderForDeletion folder=\"not\\there\"/>");
    const auto issues = ChangeListReplay(Folder(m_temp / "work"), Folder(m_temp / "root")).Apply(changes);
    // Deletions run before patches, so the patched file is missing by then.
    EXPECT_EQ(Issues(issues), "SourceMissing missing.txt;TargetMissing both.txt;");
    ExpectTree(m_temp / "root", {{"old/x.txt", "x"}, {"over.txt", "replaced"}, {"in/", ""}, {"made/empty/", ""}});

    ReplayOptions stop;
    stop.stopAtFirstIssue = true;
    fs::remove_all(m_temp / "root");
    WriteTree(m_temp / "root", {{"both.txt", "parent"}});
    EXPECT_EQ(Issues(ChangeListReplay(Folder(m_temp / "work"), Folder(m_temp / "root"), stop).Apply(changes)),
              "SourceMissing missing.txt;");
    EXPECT_TRUE(fs::exists(m_temp / "root" / "made" / "empty"));  // ran before the issue
    EXPECT_EQ(ReadFile(m_temp / "root" / "both.txt"), "parent");  // the deletions never ran
}

// Paths of marked elements are escaped; unmarked ones (every older backup) are read as
// they were written, so a '%' in an old name is a '%' and a '\\' a separator.
TEST_F(ChangeListTest, EscapedAndOlderPathsReplayUnderTheirOwnNames)
{
    WriteTree(m_temp / "root", {{"keep.txt", "k"}});
    WriteTree(m_temp / "work", {{".newfiles/a\\b%.txt", "escaped"},
                                {".newfiles/tab\t\xe9", "bytes"},
                                {".newfiles/dir/100%41.txt", "older"}});
    const ChangeList changes = ListFromXml(
        m_temp / "work" / ".harbellinfo",
        "<FileForAddition source=\".newfiles\\a%5Cb%25.txt\" destination=\"a%5Cb%25.txt\" names=\"escaped\"/>"
        "<FileForAddition source=\".newfiles\\tab%09%E9\" destination=\"tab%09%E9\" names=\"escaped\"/>"
        "<FileForAddition source=\".newfiles\\dir\\100%41.txt\" destination=\"dir\\100%41.txt\"/>"
        "<FolderForAddition folder=\"new%5Cfolder%0A\" names=\"escaped\"/>");
    EXPECT_EQ(FromStoredPath(changes.AddedFiles()[2].destination), "dir/100%41.txt");
    const auto issues = ChangeListReplay(Folder(m_temp / "work"), Folder(m_temp / "root")).Apply(changes);
    EXPECT_EQ(Issues(issues), "");
    ExpectTree(m_temp / "root", {{"keep.txt", "k"},
                                 {"a\\b%.txt", "escaped"},
                                 {"tab\t\xe9", "bytes"},
                                 {"dir/100%41.txt", "older"},
                                 {"new\\folder\n/", ""}});

    // Written again, each element that needs it carries the mark and reads back the same.
    wxXmlNode root(wxXML_ELEMENT_NODE, "BackupInfo");
    changes.AppendTo(&root);
    const ChangeList again = ChangeList::ReadFrom(&root);
    ASSERT_EQ(again.AddedFiles().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(again.AddedFiles()[i].destination, changes.AddedFiles()[i].destination);
    EXPECT_EQ(Listed(again.AddedFolders()), Listed(changes.AddedFolders()));
    EXPECT_EQ(root.GetChildren()->GetAttribute("names"), "escaped");
}

TEST_F(ChangeListTest, ReplayChecksPatchedFilesAgainstTheirRecordedChecksums)
{
    WriteTree(m_temp / "previous", {{"a.bin", "parent version"}});
    WriteTree(m_temp / "current", {{"a.bin", "current version"}});
    StageChanges(m_temp / "previous", m_temp / "current", m_temp / "work");
    const auto crc = RunTool({Python(), "-c", "import zlib;print('%08x'%zlib.crc32(b'current version'),end='')"});

    ReplayOptions right;
    right.resultChecksum = ChecksumsOf({{"a.bin", wxString(crc.output)}});
    WriteTree(m_temp / "root", {{"a.bin", "parent version"}});
    EXPECT_EQ(Issues(Replay(m_temp / "work", m_temp / "root", right)), "");

    ReplayOptions wrong;
    wrong.resultChecksum = ChecksumsOf({{"a.bin", "0badc0de"}});
    WriteTree(m_temp / "root", {{"a.bin", "parent version"}});
    const auto issues = Replay(m_temp / "work", m_temp / "root", wrong);
    EXPECT_EQ(Issues(issues), "WrongTargetChecksum a.bin;");
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].status.targetChanged);
}

TEST_F(ChangeListTest, HostileEntriesAreSkippedAndTouchNothingOutsideTheRoots)
{
    WriteTree(m_temp / "outside", {{"secret.txt", "secret"}, {"sub/deep.txt", "deep"}});
    const std::string outsideFile = (m_temp / "outside" / "secret.txt").string();
    struct Case {
        const char* name;
        std::string element;
        std::string issues;
    };
    const Case cases[] = {
        {"deletion climbing out", "<FileForDeletion file=\"..\\outside\\secret.txt\"/>",
         "UnsafePath ..\\outside\\secret.txt;"},
        {"deletion by absolute path", "<FileForDeletion file=\"" + outsideFile + "\"/>",
         "UnsafePath " + outsideFile + ";"},
        {"folder deletion of the root itself", "<FolderForDeletion folder=\"\"/>", "UnsafePath ;"},
        {"folder deletion of '.'", "<FolderForDeletion folder=\".\"/>", "UnsafePath .;"},
        {"folder deletion through a link", "<FolderForDeletion folder=\"link\\sub\"/>", "UnsafePath link\\sub;"},
        {"file deletion through a link", "<FileForDeletion file=\"link\\secret.txt\"/>", "UnsafePath link\\secret.txt;"},
        {"addition from outside the work folder",
         "<FileForAddition source=\"..\\outside\\secret.txt\" destination=\"copied.txt\"/>", "UnsafePath copied.txt;"},
        {"addition through a link", "<FileForAddition source=\".newfiles\\a.txt\" destination=\"link\\a.txt\"/>",
         "UnsafePath link\\a.txt;"},
        {"addition with a trailing separator",
         "<FileForAddition source=\".newfiles\\a.txt\" destination=\"dir\\\"/>", "IoError dir\\;"},
        {"folder deletion on a drive", "<FolderForDeletion folder=\"C:\\x\"/>", "UnsafePath C:\\x;"},
        {"folder addition through a link", "<FolderForAddition folder=\"link\\made\"/>", "UnsafePath link\\made;"},
        {"patch of a file outside",
         "<FileToBePatched destination=\"..\\outside\\secret.txt\" patchdata=\".patchdata\\p.hbpinf\"/>",
         "UnsafePath ..\\outside\\secret.txt;"},
        {"patch information outside", "<FileToBePatched destination=\"a.txt\" patchdata=\"..\\outside\\p.hbpinf\"/>",
         "UnsafePath a.txt;"},
        {"patch through a linked file", "<FileToBePatched destination=\"filelink\" patchdata=\".patchdata\\p.hbpinf\"/>",
         "TargetMissing filelink;"},
        {"folder deletion of a link removes the link only", "<FolderForDeletion folder=\"link\"/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_temp / "root");
        WriteTree(m_temp / "root", {{"a.txt", "a"}});
        fs::create_directory_symlink(m_temp / "outside", m_temp / "root" / "link");
        fs::create_symlink(m_temp / "outside" / "secret.txt", m_temp / "root" / "filelink");
        WriteTree(m_temp / "work", {{".newfiles/a.txt", "new a"}});
        WriteFile(m_temp / "work" / ".patchdata" / "p.hbpinf",
                  "<PatchInfo><PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"0\"/></PatchInfo>");
        const auto outsideBefore = Snapshot(m_temp / "outside");
        const ChangeList changes = ListFromXml(m_temp / "work" / ".harbellinfo", c.element);
        const auto issues = ChangeListReplay(Folder(m_temp / "work"), Folder(m_temp / "root")).Apply(changes);
        EXPECT_EQ(Issues(issues), c.issues);
        EXPECT_TRUE(Snapshot(m_temp / "outside") == outsideBefore);
        EXPECT_EQ(ReadFile(m_temp / "root" / "a.txt"), "a");
    }
    EXPECT_FALSE(fs::exists(m_temp / "root" / "link"));
}

}  // namespace

// From an archive, files are added and patches applied straight from their entries, and
// the issues are told in document order (only the first when the replay stops at it,
// and nothing of a later group runs then).
TEST_F(ChangeListTest, ReplayFromAnArchiveAppliesItsEntriesAndTellsIssuesInOrder)
{
    TestTree parent;
    TestTree staged;
    std::string xml;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(100 + i) + ".txt";
        if (i != 7 && i != 23)  // two patched files the parent lacks
            parent[name] = "parent " + std::to_string(i);
        staged[".patchdata/" + name + ".hbpinf"] =
            "<PatchInfo><PatchType option=\"ReductionEqual\"/><FinalFileSize option=\"3\"/></PatchInfo>";
        xml += "<FileToBePatched destination=\"" + name + "\" patchdata=\".patchdata\\" + name + ".hbpinf\"/>";
    }
    for (int i = 0; i < 30; ++i) {
        const std::string name = "n" + std::to_string(100 + i) + ".txt";
        if (i != 11)  // one added file the backup lacks
            staged[".newfiles/d/" + name] = "new " + std::to_string(i);
        xml += "<FileForAddition source=\".newfiles\\d\\" + name + "\" destination=\"d\\" + name + "\"/>";
    }
    xml += "<FileForDeletion file=\"gone.txt\"/>";
    parent["gone.txt"] = "deleted";
    WriteTree(m_temp / "work", staged);
    const ChangeList changes = ListFromXml(m_temp / "work" / ".harbellinfo", xml);
    ASSERT_EQ(RunTool({"sh", "-c", "cd \"$0\" && zip -qr ../backup.zip .", (m_temp / "work").string()}).exitCode, 0);
    ZipReader archive;
    ASSERT_TRUE(archive.Open(FromFsPath(m_temp / "backup.zip")).Ok());

    const auto replay = [&](ReplayOptions options) {
        fs::remove_all(m_temp / "root");
        WriteTree(m_temp / "root", parent);
        return Issues(ChangeListReplay(archive, Folder(m_temp / "root"), std::move(options)).Apply(changes));
    };
    EXPECT_EQ(replay({}), "SourceMissing d\\n111.txt;TargetMissing p107.txt;TargetMissing p123.txt;");
    for (int i = 0; i < 40; ++i)
        if (i != 7 && i != 23) {
            EXPECT_EQ(ReadFile(m_temp / "root" / ("p" + std::to_string(100 + i) + ".txt")), "par") << i;
        }
    for (int i = 0; i < 30; ++i)
        if (i != 11) {
            EXPECT_EQ(ReadFile(m_temp / "root" / "d" / ("n" + std::to_string(100 + i) + ".txt")),
                      "new " + std::to_string(i));
        }
    EXPECT_FALSE(fs::exists(m_temp / "root" / "gone.txt"));

    ReplayOptions stop;
    stop.stopAtFirstIssue = true;
    EXPECT_EQ(replay(stop), "SourceMissing d\\n111.txt;");
    EXPECT_EQ(ReadFile(m_temp / "root" / "gone.txt"), "deleted");  // the deletions never ran
    EXPECT_EQ(ReadFile(m_temp / "root" / "p100.txt"), "parent 0");  // nor the patches
}
